/*
 * Generates the man page and the bash, zsh and fish completion scripts as text by walking the
 * command, group, word and option tables. Table strings are read as Latin-1 through L and escaped
 * for each target: Roff for the page, ZshQuote and FishQuote for the scripts. Groups decides which
 * options each command shows, CommandsTaking inverts that per option, and Brief cuts option help
 * down to the one-line descriptions shells display. Each public function builds its whole text in
 * one QString.
 */
#include "cli/CliDocs.h"

#include "cli/CliOptionTable.h"

#include <QStringList>

namespace pictora::cli {

namespace {

QString L(const char* Text)
{
    return QString::fromLatin1(Text);
}

// The commands (not the tool) that accept Option.
QStringList CommandsTaking(const TOptionSpec& Option)
{
    QStringList Names;
    // Skips the tool row, so an option only the tool takes, such as --version, yields an empty
    // list.
    for (const TCommandSpec& C : CommandTable())
        if (C.Command != TCommand::None && (Groups(C.Command) & Option.Group))
            Names << L(C.Name);
    return Names;
}

bool TakesWord(const TCommandSpec& C)
{
    return !C.Words.empty();
}

// ---- roff

// Text safe in a roff line: backslashes and minus signs escaped, no line that
// starts with a control character.
QString Roff(const QString& Text)
{
    QString T = Text;
    // Backslashes become \e before minus signs become \-. The reverse order would turn the
    // backslash of each \- into \e again.
    T.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    QStringList Lines = T.split(u'\n');
    // Roff reads a line starting with . or ' as a request; the zero-width \& in front makes it
    // text.
    for (QString& Line : Lines)
        if (Line.startsWith(u'.') || Line.startsWith(u'\''))
            Line.prepend(QStringLiteral("\\&"));
    // Every newline in table text becomes a paragraph break: "a\nb" turns into the lines "a",
    // ".PP", "b".
    return Lines.join(QStringLiteral("\n.PP\n"));
}

QString RoffOption(const TOptionSpec& O)
{
    // A .TP paragraph whose tag line bolds the names and italicises the value. With Short "-o" and
    // Value "FILE", the tag starts "\fB\-o\fR, " and ends " \fIFILE\fR"; the escaped help goes on
    // the next line.
    QString T = QStringLiteral(".TP\n");
    if (O.Short)
        T += QStringLiteral("\\fB%1\\fR, ").arg(Roff(L(O.Short)));
    T += QStringLiteral("\\fB%1\\fR").arg(Roff(L(O.Long)));
    if (O.Value)
        T += QStringLiteral(" \\fI%1\\fR").arg(Roff(L(O.Value)));
    return T + u'\n' + Roff(L(O.Help)) + u'\n';
}

QString RoffSynopsis(const TCommandSpec& C)
{
    QString T = QStringLiteral(".B pictora\n");
    if (C.Command != TCommand::None)
        T += QStringLiteral(".B %1\n").arg(L(C.Name));
    return T + Roff(L(C.Synopsis)) + u'\n';
}

QString RoffExamples(const TCommandSpec& C)
{
    // .nf keeps each example on its own line and .RS indents the block. Lines are escaped one by
    // one so Roff's paragraph join never puts .PP inside it.
    QString T = QStringLiteral(".PP\n.nf\n.RS\n");
    for (const QString& Line : L(C.Examples).split(u'\n'))
        T += Roff(Line) + u'\n';
    return T + QStringLiteral(".RE\n.fi\n");
}

// ---- shells

QString Words(const TCommandSpec& C)
{
    QStringList W;
    for (const TWordSpec& Word : C.Words)
        W << L(Word.Word);
    return W.join(u' ');
}

QStringList OptionNames(TCommand Command)
{
    QStringList Names;
    // For TCommand::None this yields the tool's own help and version options, which bash offers
    // before a command is typed.
    const unsigned Mask = Groups(Command);
    for (const TOptionSpec& O : OptionTable())
        if (Mask & O.Group) {
            if (O.Short)
                Names << L(O.Short);
            Names << L(O.Long);
        }
    return Names;
}

QString Extensions()
{
    return WritableExtensions().join(u' ');
}

// The first clause of an option's help, for the one-line descriptions of zsh
// and fish.
QString Brief(const char* Help)
{
    QString T = L(Help);
    // Cuts at the first ';' only past the start: "Write X; keep Y" gives "Write X". A text with no
    // ';', or one starting with it, comes back whole and never empty.
    const qsizetype End = T.indexOf(u';');
    return End > 0 ? T.left(End) : T;
}

QString ZshQuote(QString Text)
{
    // A quote becomes '\'' (close, escaped quote, reopen). [ ] and : are escaped because
    // _arguments uses them to delimit the description, the value's message and its action.
    return Text.replace(u'\'', QStringLiteral("'\\''"))
        .replace(u'[', QStringLiteral("\\["))
        .replace(u']', QStringLiteral("\\]"))
        .replace(u':', QStringLiteral("\\:"));
}

QString ZshSpec(const TOptionSpec& O)
{
    const QString Help = QStringLiteral("[%1]").arg(ZshQuote(Brief(O.Help)));
    QString Action;
    // File and folder values complete paths, folders only with -/. Extension values list the
    // writable extensions. Any other kind gets a single-space action, which shows the message but
    // offers no candidates.
    if (O.Value) {
        switch (O.Kind) {
        case TValueKind::File: Action = QStringLiteral("_files"); break;
        case TValueKind::Folder: Action = QStringLiteral("_files -/"); break;
        case TValueKind::Extension: Action = QStringLiteral("(%1)").arg(Extensions()); break;
        default: Action = QStringLiteral(" "); break;
        }
        Action = QStringLiteral(":%1:%2").arg(ZshQuote(L(O.Value)), Action);
    }
    if (!O.Short)
        return QStringLiteral("'%1%2%3%4'").arg(L(O.Long), O.Value ? QStringLiteral("=") : QString(), Help, Action);
    const QString Suffix = O.Value ? QStringLiteral("+") : QString();
    // Brace expansion yields one spec per name, sharing the exclusion list so neither is offered
    // once the other is on the line. + lets the short option's value be joined to it or come in
    // the next word; = lets the long one's follow after = or in the next word.
    return QStringLiteral("'(%1 %2)'{%1%3,%2%4}'%5%6'")
        .arg(L(O.Short), L(O.Long), Suffix, O.Value ? QStringLiteral("=") : QString(), Help, Action);
}

QString FishQuote(QString Text)
{
    return u'\'' + Text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\'';
}

}  // namespace

QString ManPage(const QString& Version)
{
    const TCommandSpec& Tool = CommandSpec(TCommand::None);
    QString T = QStringLiteral(".\\\" The option table of the program made this page; edit the table, not the page.\n"
                               ".TH PICTORA 1 \"\" \"Pictora %1\" \"User Commands\"\n")
                    .arg(Version);
    T += QStringLiteral(".SH NAME\npictora \\- colour adjustments, effects, histograms and conversions of "
                        "picture files\n.SH SYNOPSIS\n");
    for (const TCommandSpec& C : CommandTable())
        T += RoffSynopsis(C) + QStringLiteral(".br\n");
    T += QStringLiteral(".SH DESCRIPTION\n") + Roff(L(Tool.Description)) + u'\n';

    T += QStringLiteral(".SH COMMANDS\n");
    for (const TCommandSpec& C : CommandTable()) {
        if (C.Command == TCommand::None)
            continue;
        T += QStringLiteral(".SS %1\n").arg(L(C.Name)) + RoffSynopsis(C) + QStringLiteral(".PP\n") +
             Roff(L(C.Description)) + u'\n';
        for (const TWordSpec& W : C.Words)
            if (W.Help)
                T += QStringLiteral(".TP\n.B %1\n%2\n").arg(Roff(L(W.Word)), Roff(L(W.Help)));
        QStringList Headings;
        // Zero padding and headless groups are skipped, and each heading is cut at its first ':'
        // and then its first ','. So "Amounts, in percent from -100 to 100 (default 0:
        // unchanged):" becomes "Amounts".
        for (unsigned G : C.Sections)
            if (G && GroupSpec(TOptionGroup(G)).Heading)
                Headings << QString(L(GroupSpec(TOptionGroup(G)).Heading)).section(u':', 0, 0).section(u',', 0, 0);
        T += QStringLiteral(".PP\nOptions: %1.\n").arg(Roff(Headings.join(QStringLiteral(", "))));
    }

    T += QStringLiteral(".SH OPTIONS\n");
    for (const TGroupSpec& G : GroupTable()) {
        if (G.Heading)
            T += QStringLiteral(".SS %1\n").arg(Roff(L(G.Heading).chopped(1)));
        if (G.Before)
            T += QStringLiteral(".PP\n") + Roff(L(G.Before)) + u'\n';
        for (const TOptionSpec& O : OptionTable())
            if (O.Group == G.Group) {
                T += RoffOption(O);
                const QStringList Commands = CommandsTaking(O);
                // CommandTable().size() - 1 counts the commands without the tool row. The list is
                // therefore printed only for options that some but not all commands take; options
                // of every command, or of the tool alone, get none.
                if (!Commands.isEmpty() && Commands.size() < int(CommandTable().size()) - 1)
                    T += QStringLiteral("(%1)\n").arg(Commands.join(QStringLiteral(", ")));
            }
        if (G.After)
            T += QStringLiteral(".PP\n") + Roff(L(G.After)) + u'\n';
    }

    T += QStringLiteral(".SH EXIT STATUS\n") + Roff(L(ExitStatusHelp)) + u'\n';
    T += QStringLiteral(".SH EXAMPLES\n");
    for (const TCommandSpec& C : CommandTable())
        if (C.Command != TCommand::None)
            T += RoffExamples(C);
    T += QStringLiteral(".SH SEE ALSO\n.BR pictora\\-viewer (1)\n");
    return T;
}

QString BashCompletion()
{
    QStringList Commands;
    QString ValueCases, CommandCases, WordCases;
    for (const TCommandSpec& C : CommandTable()) {
        if (C.Command == TCommand::None)
            continue;
        Commands << L(C.Name);
        CommandCases += QStringLiteral("        %1) opts='%2' ;;\n").arg(L(C.Name), OptionNames(C.Command).join(u' '));
        if (TakesWord(C))
            WordCases += QStringLiteral("        %1) words='%2' ;;\n").arg(L(C.Name), Words(C));
    }
    QStringList Files, Folders, Free;
    // Value-taking options are sorted by kind into path, folder and free lists. Extension options
    // skip these and get their own arms with the writable extensions below. Free values return
    // with no candidates, so bash offers no file names for a number.
    for (const TOptionSpec& O : OptionTable()) {
        if (!O.Value)
            continue;
        QStringList& List = O.Kind == TValueKind::File     ? Files
                            : O.Kind == TValueKind::Folder ? Folders
                                                           : Free;
        if (O.Kind == TValueKind::Extension)
            continue;
        if (O.Short)
            List << L(O.Short);
        List << L(O.Long);
    }
    for (const TOptionSpec& O : OptionTable())
        if (O.Kind == TValueKind::Extension)
            ValueCases += QStringLiteral("        %1) COMPREPLY=($(compgen -W '%2' -- \"$cur\")); return ;;\n")
                              .arg(L(O.Long), Extensions());

    // The case on the previous word runs first, so an option's value is completed as that value,
    // never as an option or a command.
    QString T = QStringLiteral("# bash completion for pictora; made from the program's option table.\n"
                               "_pictora()\n{\n"
                               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                               "    local cmd='' at=0 i opts='' words=''\n"
                               "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                               "        case ${COMP_WORDS[i]} in\n"
                               "        %1) cmd=${COMP_WORDS[i]}; at=$i; break ;;\n"
                               "        esac\n"
                               "    done\n"
                               "    case $prev in\n"
                               "        %2) compopt -o filenames; COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
                               "        %3) compopt -o filenames; COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
                               "%4"
                               "        %5) return ;;\n"
                               "    esac\n")
                    .arg(Commands.join(u'|'), Files.join(u'|'), Folders.join(u'|'), ValueCases, Free.join(u'|'));
    // Before any command, the script offers command names, help and the tool's options. After a
    // command, a word starting with - gets that command's options, the word right after the
    // command (index at + 1) gets its words, and anything else completes files.
    T += QStringLiteral("    if [[ -z $cmd ]]; then\n"
                        "        COMPREPLY=($(compgen -W '%1 help %2' -- \"$cur\"))\n"
                        "        return\n"
                        "    fi\n"
                        "    case $cmd in\n%3    esac\n"
                        "    case $cmd in\n%4    esac\n"
                        "    if [[ $cur == -* ]]; then\n"
                        "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
                        "    elif [[ -n $words && $COMP_CWORD -eq $((at + 1)) ]]; then\n"
                        "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
                        "    else\n"
                        "        compopt -o filenames\n"
                        "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                        "    fi\n"
                        "}\n"
                        "complete -F _pictora pictora\n")
             .arg(Commands.join(u' '), OptionNames(TCommand::None).join(u' '), CommandCases, WordCases);
    return T;
}

QString ZshCompletion()
{
    QString T = QStringLiteral("#compdef pictora\n# Made from the program's option table.\n\n_pictora() {\n"
                               "  local -a commands\n  commands=(\n");
    for (const TCommandSpec& C : CommandTable())
        if (C.Command != TCommand::None)
            T += QStringLiteral("    '%1:%2'\n").arg(L(C.Name), ZshQuote(L(C.Summary)));
    T += QStringLiteral("  )\n  if (( CURRENT == 2 )); then\n"
                        "    _describe -t commands command commands\n    _arguments");
    for (const TOptionSpec& O : OptionTable())
        if (O.Group & Groups(TCommand::None))
            T += u' ' + ZshSpec(O);
    // Dropping the tool name from words and decrementing CURRENT make the command the first word,
    // so each command's _arguments treats it as the command name and numbers positions from there.
    T += QStringLiteral("\n    return\n  fi\n  local command=$words[2]\n  shift words\n  (( CURRENT-- ))\n"
                        "  case $command in\n");
    for (const TCommandSpec& C : CommandTable()) {
        if (C.Command == TCommand::None)
            continue;
        // -s lets single-letter options be stacked and -S ends options at --. A word-taking
        // command's '1:' spec completes its words in the first position; every other argument is a
        // file.
        T += QStringLiteral("    %1)\n      _arguments -s -S").arg(L(C.Name));
        for (const TOptionSpec& O : OptionTable())
            if (O.Group & Groups(C.Command))
                T += QStringLiteral(" \\\n        ") + ZshSpec(O);
        if (TakesWord(C))
            T += QStringLiteral(" \\\n        '1:%1:(%2)'").arg(L(C.WordName), Words(C));
        T += QStringLiteral(" \\\n        '*:input:_files'\n      ;;\n");
    }
    T += QStringLiteral("  esac\n}\n\n_pictora \"$@\"\n");
    return T;
}

QString FishCompletion()
{
    // -f turns off file completion everywhere; files return only after a command, through the
    // final -F line.
    QString T = QStringLiteral("# fish completion for pictora; made from the program's option table.\n"
                               "complete -c pictora -f\n");
    QStringList Commands;
    for (const TCommandSpec& C : CommandTable())
        if (C.Command != TCommand::None)
            Commands << L(C.Name);
    const QString AnyCommand = Commands.join(u' ');
    for (const TCommandSpec& C : CommandTable())
        if (C.Command != TCommand::None)
            T += QStringLiteral("complete -c pictora -n __fish_use_subcommand -a %1 -d %2\n")
                     .arg(L(C.Name), FishQuote(L(C.Summary)));
    // An option is offered before any command when the tool takes it, and after any command that
    // takes it, with the conditions joined by "; or ". fish's -s and -l want the names without
    // their leading - and --.
    for (const TOptionSpec& O : OptionTable()) {
        QStringList Where;
        if (O.Group & Groups(TCommand::None))
            Where << QStringLiteral("__fish_use_subcommand");
        const QStringList Taking = CommandsTaking(O);
        if (!Taking.isEmpty())
            Where << QStringLiteral("__fish_seen_subcommand_from ") + Taking.join(u' ');
        QString Line = QStringLiteral("complete -c pictora -n %1").arg(FishQuote(Where.join(QStringLiteral("; or "))));
        if (O.Short)
            Line += QStringLiteral(" -s %1").arg(L(O.Short).mid(1));
        Line += QStringLiteral(" -l %1").arg(L(O.Long).mid(2));
        // Flags complete nothing, whatever their Kind. -r -F require a path; -x requires a value
        // and suppresses files, with folder and extension values listing candidates.
        switch (O.Value ? O.Kind : TValueKind::None) {
        case TValueKind::File: Line += QStringLiteral(" -r -F"); break;
        case TValueKind::Folder: Line += QStringLiteral(" -x -a '(__fish_complete_directories)'"); break;
        case TValueKind::Extension: Line += QStringLiteral(" -x -a %1").arg(FishQuote(Extensions())); break;
        case TValueKind::Word: Line += QStringLiteral(" -x"); break;
        case TValueKind::None: break;
        }
        T += Line + QStringLiteral(" -d %1\n").arg(FishQuote(Brief(O.Help)));
    }
    // A word is offered only while its command is present and none of that command's words is yet,
    // so only the first position gets them.
    for (const TCommandSpec& C : CommandTable())
        if (TakesWord(C))
            for (const TWordSpec& W : C.Words)
                if (W.Help)
                    T += QStringLiteral("complete -c pictora -n %1 -a %2 -d %3\n")
                             .arg(FishQuote(QStringLiteral("__fish_seen_subcommand_from %1; and not "
                                                           "__fish_seen_subcommand_from %2")
                                                .arg(L(C.Name), Words(C))),
                                  L(W.Word), FishQuote(L(W.Help)));
    T += QStringLiteral("complete -c pictora -n %1 -F\n")
             .arg(FishQuote(QStringLiteral("__fish_seen_subcommand_from ") + AnyCommand));
    return T;
}

}  // namespace pictora::cli
