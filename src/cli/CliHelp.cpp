// The --help texts, made from the command-line tables.
#include "cli/CliOptionTable.h"

#include <QStringList>

namespace pictora::cli {

namespace {

constexpr int HelpWidth = 79;
constexpr int TextColumn = 25;  // where the text of an option's row starts

// Text broken into lines of at most HelpWidth characters, each starting with
// Indent spaces; the first line's indent is already written when Hanging is
// set. A paragraph break ("\n") in Text starts a new line.
QString Wrap(const QString& Text, int Indent, bool Hanging = false)
{
    QString Result;
    const QStringList Paragraphs = Text.split(u'\n');
    for (qsizetype p = 0; p < Paragraphs.size(); ++p) {
        int Column = Indent;
        bool First = true;
        if (p > 0 || !Hanging)
            Result += QString(Indent, u' ');
        for (const QString& Word : Paragraphs[p].split(u' ', Qt::SkipEmptyParts)) {
            if (!First && Column + 1 + Word.size() > HelpWidth) {
                Result += u'\n' + QString(Indent, u' ');
                Column = Indent;
                First = true;
            }
            if (!First) {
                Result += u' ';
                ++Column;
            }
            Result += Word;
            Column += int(Word.size());
            First = false;
        }
        Result += u'\n';
    }
    return Result;
}

// "  NAME  text", the text in its column or, for a long NAME, on the next line.
QString Row(const QString& Name, const QString& Text)
{
    QString Line = Name;
    if (Line.size() + 1 > TextColumn) {
        Line += u'\n';
        Line += QString(TextColumn, u' ');
    } else {
        Line += QString(TextColumn - Line.size(), u' ');
    }
    return Line + Wrap(Text, TextColumn, true);
}

QString OptionLabel(const TOptionSpec& O)
{
    QString Label = O.Short ? QStringLiteral("  %1, ").arg(QLatin1String(O.Short)) : QStringLiteral("      ");
    Label += QLatin1String(O.Long);
    if (O.Value)
        Label += u' ' + QLatin1String(O.Value);
    return Label;
}

QString Section(TOptionGroup Group)
{
    const TGroupSpec& G = GroupSpec(Group);
    QString T;
    if (G.Heading)
        T += QLatin1String(G.Heading) + u'\n';
    if (G.Before)
        T += Wrap(QLatin1String(G.Before), 0);
    for (const TOptionSpec& O : OptionTable())
        if (O.Group == Group)
            T += Row(OptionLabel(O), QLatin1String(O.Help));
    if (G.After)
        T += Wrap(QLatin1String(G.After), 0);
    return T;
}

}  // namespace

QString HelpText(TCommand Command)
{
    const TCommandSpec& C = CommandSpec(Command);
    QString T = QStringLiteral("Usage: pictora ");
    if (Command != TCommand::None)
        T += QLatin1String(C.Name) + u' ';
    T += QLatin1String(C.Synopsis) + u'\n';
    T += Wrap(QLatin1String(C.Description), 0);

    if (Command == TCommand::None) {
        T += QStringLiteral("\nCommands:\n");
        for (const TCommandSpec& Each : CommandTable())
            if (Each.Command != TCommand::None)
                T += Row(QStringLiteral("  ") + QLatin1String(Each.Name), QLatin1String(Each.Summary));
    }
    if (C.WordsHeading) {
        T += u'\n' + QLatin1String(C.WordsHeading) + u'\n';
        for (const TWordSpec& W : C.Words)
            if (W.Help)
                T += Row(QStringLiteral("  ") + QLatin1String(W.Word), QLatin1String(W.Help));
    }
    for (unsigned Group : C.Sections) {
        if (!Group)
            break;
        // A section without a heading continues the one above.
        if (GroupSpec(TOptionGroup(Group)).Heading)
            T += u'\n';
        T += Section(TOptionGroup(Group));
    }
    T += QStringLiteral("\nExamples:\n");
    for (const QString& Line : QString::fromLatin1(C.Examples).split(u'\n'))
        T += QStringLiteral("  ") + Line + u'\n';
    T += u'\n' + Wrap(QLatin1String(ExitStatusHelp), 0);
    return T;
}

}  // namespace pictora::cli
