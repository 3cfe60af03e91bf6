// The help, the man page and the shell completions come from the one option
// table: each names every command, word and option it has.
#include "cli/CliDocs.h"
#include "cli/CliOptionTable.h"

#include <gtest/gtest.h>

using namespace pictora::cli;

namespace {

// Each generated text is checked for every command name, every command word that has help and
// every option's long and short form in the tables, so a table entry that one text leaves out
// fails here under that text's name.
TEST(CliDocs, EveryCommandWordAndOptionIsInEachText)
{
    // Name labels failures through SCOPED_TRACE; Text is generated once, before the loops search
    // it.
    const struct {
        const char* Name;
        QString Text;
    } Texts[] = {
        {"man page", ManPage(QStringLiteral("9.9"))},
        {"bash", BashCompletion()},
        {"zsh", ZshCompletion()},
        {"fish", FishCompletion()},
    };
    for (const auto& T : Texts) {
        SCOPED_TRACE(T.Name);
        // roff writes minus signs as "\-".
        QString Plain = T.Text;
        Plain.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        for (const TCommandSpec& C : CommandTable()) {
            EXPECT_TRUE(Plain.contains(QLatin1String(C.Name))) << C.Name;
            // A word whose Help is null is exempt, so only documented words must appear.
            for (const TWordSpec& W : C.Words)
                EXPECT_TRUE(!W.Help || Plain.contains(QLatin1String(W.Word))) << W.Word;
        }
        for (const TOptionSpec& O : OptionTable()) {
            // fish names options without their dashes ("-l output").
            const bool Fish = QLatin1String(T.Name) == QLatin1String("fish");
            // O.Long + 2 skips the two dashes of the long name and O.Short + 1 the one dash of the
            // short name, so for fish "--quality" is searched for as "-l quality".
            EXPECT_TRUE(Plain.contains(Fish ? QStringLiteral("-l ") + QLatin1String(O.Long + 2) : QLatin1String(O.Long)))
                << O.Long;
            // Options without a short form have a null Short and are not searched for.
            if (O.Short)
                EXPECT_TRUE(Plain.contains(Fish ? QStringLiteral("-s ") + QLatin1String(O.Short + 1)
                                                : QLatin1String(O.Short)))
                    << O.Short;
        }
    }
    // The version argument must reach the page inside quotes with the program name, as "Pictora
    // 9.9".
    EXPECT_TRUE(ManPage(QStringLiteral("9.9")).contains(QLatin1String("\"Pictora 9.9\"")));
}

// For each command, every option whose Group bits overlap Groups(C.Command) must appear in that
// command's help; options of other groups are not checked either way.
TEST(CliDocs, EachCommandsHelpShowsTheOptionsItTakes)
{
    for (const TCommandSpec& C : CommandTable()) {
        const QString Help = HelpText(C.Command);
        for (const TOptionSpec& O : OptionTable())
            EXPECT_TRUE(!(O.Group & Groups(C.Command)) || Help.contains(QLatin1String(O.Long)))
                << C.Name << ' ' << O.Long;
        for (const TWordSpec& W : C.Words)
            EXPECT_TRUE(!W.Help || Help.contains(QLatin1String(W.Word))) << W.Word;
    }
}

}  // namespace
