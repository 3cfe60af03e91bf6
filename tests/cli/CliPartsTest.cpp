// The tool's parts in-process: the command line, output names, the atomic
// writer, the progress line and the JPEG header reader.
#include "CliTestUtil.h"

#include "cli/Batch.h"
#include "cli/CliOptions.h"
#include "jpeg/JPEGHeader.h"
#include "jpeg/JPEGError.h"
#include "cli/OutputFiles.h"
#include "cli/InputList.h"
#include "cli/SizeGuard.h"

#include <sys/stat.h>

using namespace pictora;

using namespace pictora::cli;
using namespace clitest;

namespace {

// Splits on spaces and drops empty pieces, so no argument here can hold a space, and "" gives an
// empty argument list, which the refusals below expect to be "no command".
TCliOptions Parse(const QString& Line) { return ParseCommandLine(Line.split(u' ', Qt::SkipEmptyParts)); }

// The lines cover a separate value, "--contrast=55", a signed "+20" read as 20, a short option
// with its value attached ("-ox.png") and "--" ending the options so "-odd.jpg" counts as an
// input.
TEST(CliOptions, ParsesEveryCommand)
{
    TCliOptions A = Parse("adjust --saturation -100 --contrast=55 --brightness +20 a.jpg b.bmp -d out --format BMP "
                          "--scale 50 --block-smoothing");
    EXPECT_EQ(A.Command, TCommand::Adjust);
    EXPECT_EQ(A.Saturation, -100);
    EXPECT_EQ(A.Contrast, 55);
    EXPECT_EQ(A.Brightness, 20);
    EXPECT_EQ(A.Inputs, (QStringList{"a.jpg", "b.bmp"}));
    EXPECT_EQ(A.Folder, "out");
    // The format is stored in lower case: "BMP" becomes "bmp".
    EXPECT_EQ(A.Format, "bmp");
    EXPECT_EQ(A.ScaleRatio, 50);
    EXPECT_TRUE(A.BlockSmoothing);

    TCliOptions E = Parse("effect flip-vertical -ox.png -- -odd.jpg");
    EXPECT_EQ(E.Effect, TEffect::FlipVertical);
    EXPECT_EQ(E.Output, "x.png");
    EXPECT_EQ(E.Inputs, QStringList{"-odd.jpg"});

    TCliOptions H = Parse("histogram saturation --cumulative in.jpg --png g.bmp --size 256x100");
    EXPECT_EQ(H.GraphKind, 2);
    EXPECT_TRUE(H.Cumulative);
    EXPECT_EQ(H.GraphFile, "g.bmp");
    EXPECT_EQ(H.GraphWidth, 256);
    EXPECT_EQ(H.GraphHeight, 100);
    // Without --size the graph width falls back to DefaultGraphWidth.
    EXPECT_EQ(Parse("histogram brightness in.jpg").GraphWidth, DefaultGraphWidth);

    EXPECT_EQ(Parse("info a b c").Inputs.size(), 3);
    // --help wins over an unknown option: the parse sets ShowHelp instead of throwing for
    // "--bogus".
    EXPECT_TRUE(Parse("adjust --bogus --help").ShowHelp);
    EXPECT_EQ(Parse("help effect").Command, TCommand::Effect);
    EXPECT_TRUE(Parse("--version").ShowVersion);
}

// Each line must throw ECliUsage whose message contains the fragment; the check is a substring
// match, so messages may carry more around it.
TEST(CliOptions, RefusesWrongLinesWithAMessageNamingTheFault)
{
    const struct {
        const char* Line;
        const char* Message;
    } Cases[] = {
        {"", "no command"},
        {"resize a.jpg -o b.jpg", "unknown command 'resize'"},
        {"adjust --brightness 101 a.jpg -o b.jpg", "--brightness needs a whole number from -100 to 100"},
        {"adjust --saturation -101 a.jpg -o b.jpg", "--saturation needs a whole number from -100 to 100"},
        {"adjust --contrast ten a.jpg -o b.jpg", "not 'ten'"},
        {"adjust --contrast", "option '--contrast' needs a value"},
        {"adjust a.jpg", "no output"},
        {"adjust a.jpg -o b.jpg -d out", "-o and -d cannot be used together"},
        {"convert a.jpg b.jpg -o c.jpg", "-o takes exactly one input"},
        {"convert a.jpg -o c.xyz", "cannot write '.xyz' pictures"},
        {"convert a.jpg -o noextension", "has no extension"},
        {"convert a.jpg -o c.jpg --format bmp", "--format goes with -d"},
        {"convert a.jpg -d out --format xyz", "--format 'xyz' is not a format"},
        {"convert -o c.jpg", "no input file"},
        {"convert --scale 0 a.jpg -o b.jpg", "--scale needs a whole number from 1 to 100"},
        {"effect a.jpg -o b.jpg", "unknown effect 'a.jpg'"},
        {"effect", "missing effect"},
        {"effect sepia a.jpg -o b.jpg", "unknown effect 'sepia'"},
        {"effect invert --brightness 3 a.jpg -o b.jpg", "'--brightness' does not apply to 'effect'"},
        {"histogram a.jpg", "unknown histogram kind 'a.jpg'"},
        {"histogram brightness a.jpg b.jpg", "exactly one input"},
        {"histogram brightness a.jpg --size 10x10", "--size goes with --png"},
        {"histogram brightness a.jpg --png g.png --size 10", "--size needs WIDTHxHEIGHT"},
        {"histogram brightness a.jpg --png g.png --size 40000x2", "--size needs WIDTHxHEIGHT"},
        {"histogram brightness a.jpg --png g.png --size 32767x32767", "larger than the largest picture"},
        {"info --cumulative a.jpg", "'--cumulative' does not apply to 'info'"},
        {"info", "no input file"},
        {"convert --block-smoothing=yes a.jpg -o b.jpg", "takes no value"},
        {"--frobnicate", "unknown option '--frobnicate'"},
        {"convert -j 0 a.jpg -d out", "--jobs needs a whole number from 1 to 256"},
        {"convert --quality 101 a.jpg -d out", "--quality needs a whole number from 1 to 100"},
        {"convert --shard 3/3 a.jpg -d out", "--shard needs K/N with K from 0 to N - 1"},
        {"convert --shard 1 a.jpg -d out", "--shard needs K/N"},
        {"convert -0 a.jpg -d out", "-0 goes with --files-from"},
        {"convert --max-megapixels -1 a.jpg -d out", "--max-megapixels needs a whole number from 0"},
        {"adjust --json a.jpg -d out", "'--json' does not apply to 'adjust'"},
        {"histogram brightness -j 2 a.jpg", "'-j' does not apply to 'histogram'"},
        {"info --report r.jsonl a.jpg", "'--report' does not apply to 'info'"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        try {
            // Only whether Parse throws matters; an exception of another type escapes the catch
            // and fails the whole test.
            Parse(QString::fromLatin1(C.Line));
            ADD_FAILURE() << "accepted";
        } catch (const ECliUsage& E) {
            EXPECT_TRUE(E.Message().contains(QLatin1String(C.Message))) << E.Message().toStdString();
        }
    }
}

// One line with every batch option: "-j3" takes its value attached, "-" is accepted as a list
// name, and --max-megapixels 0 is allowed, the bottom of its range.
TEST(CliOptions, ParsesTheBatchOptions)
{
    const TCliOptions O = Parse("convert -r -j3 --files-from - -0 --shard 2/5 --report r.jsonl --skip-existing "
                                "--summary --quality 70 --max-megapixels 0 photos -d out");
    EXPECT_TRUE(O.Recursive);
    EXPECT_EQ(O.Jobs, 3);
    EXPECT_EQ(O.FilesFrom, "-");
    EXPECT_TRUE(O.NulSeparated);
    EXPECT_EQ(O.ShardIndex, 2);
    EXPECT_EQ(O.ShardCount, 5);
    EXPECT_EQ(O.ReportFile, "r.jsonl");
    EXPECT_TRUE(O.SkipExisting);
    EXPECT_TRUE(O.Summary);
    EXPECT_EQ(O.Quality, 70);
    EXPECT_EQ(O.MaxMegapixels, 0);
    EXPECT_EQ(O.Inputs, QStringList{"photos"});
    // A list alone is enough input; the defaults.
    const TCliOptions L = Parse("info --json --files-from list.txt");
    EXPECT_TRUE(L.Json);
    // A --files-from list with no named inputs is enough, whereas "info" with neither is refused
    // with "no input file".
    EXPECT_TRUE(L.Inputs.isEmpty());
    EXPECT_EQ(L.Quality, DefaultQuality);
    EXPECT_EQ(L.MaxMegapixels, DefaultMaxMegapixels);
    // Without -j, Jobs is 0, a value the command line itself refuses ("-j 0" is a usage error).
    EXPECT_EQ(L.Jobs, 0);
}

TEST(CliOptions, ParsesThePhotoOptions)
{
    // With no photo options the defaults are orient on, colour management on, strip off and quiet
    // off.
    const TCliOptions D = Parse("convert a.jpg -o b.jpg");
    EXPECT_TRUE(D.AutoOrient);
    EXPECT_TRUE(D.ColorManagement);
    EXPECT_FALSE(D.Strip);
    EXPECT_FALSE(D.Quiet);
    const TCliOptions O = Parse("effect gray --no-auto-orient --no-color-management --strip -q a.jpg -d out");
    EXPECT_FALSE(O.AutoOrient);
    EXPECT_FALSE(O.ColorManagement);
    EXPECT_TRUE(O.Strip);
    EXPECT_TRUE(O.Quiet);
    const TCliOptions H = Parse("histogram brightness --no-auto-orient a.jpg");
    EXPECT_FALSE(H.AutoOrient);
    // Each belongs to the commands that load pictures, write them, or run batches.
    for (const char* Line : {"histogram brightness --strip a.jpg", "info --no-auto-orient a.jpg",
                             "info --quiet a.jpg", "histogram saturation -q a.jpg"})
        EXPECT_THROW(Parse(Line), ECliUsage) << Line;
}

TEST(CliInputs, ShardHashIsFNV1aOfTheUTF8Path)
{
    // Published FNV-1a 64 values: every machine must agree on them.
    EXPECT_EQ(ShardHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(ShardHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(ShardHash("foobar"), 0x85944171f73967e8ull);
    // The hash runs over the UTF-8 bytes, so the same character made from UTF-8 bytes or from its
    // code point hashes alike.
    EXPECT_EQ(ShardHash(QString::fromUtf8("\xc3\xa9")), ShardHash(QString(QChar(0xe9))));
    int Counts[4] = {};
    // 400 keys over 4 shards: each key must be owned by exactly one shard index.
    for (int i = 0; i < 400; ++i) {
        const QString Key = QStringLiteral("photos/%1.jpg").arg(i);
        int Owners = 0;
        for (int K = 0; K < 4; ++K)
            if (InShard(Key, K, 4)) {
                ++Owners;
                ++Counts[K];
            }
        EXPECT_EQ(Owners, 1);
    }
    // An even split would be 100 per shard; over 60 tolerates the spread of a hash.
    for (int C : Counts)  // roughly even shares
        EXPECT_GT(C, 60);
}

// DeclaredSize reads the width and height from the header; with a limit of 1, CheckMegapixels
// passes a 21 x 13 picture, 273 pixels in all.
TEST(CliSizeGuard, DeclaredSizeFromTheHeaderAlone)
{
    QTemporaryDir Dir;
    const auto B = BitmapOf(PatternImage(21, 13));
    WriteFile(Dir.filePath("p.jpg"), EncodeJPEG(*B));
    WriteFile(Dir.filePath("p.bmp"), EncodeBMP(*B));
    WriteFile(Dir.filePath("p.png"), EncodeQt(*B, "png"));
    WriteFile(Dir.filePath("junk.jpg"), "junk");
    for (const char* Name : {"p.jpg", "p.bmp", "p.png"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(DeclaredSize(Dir.filePath(Name)), QSize(21, 13));
        EXPECT_NO_THROW(cli::CheckMegapixels(Dir.filePath(Name), 1));
    }
    // By content, whatever the name says.
    WriteFile(Dir.filePath("png.bmp"), EncodeQt(*B, "png"));
    // Each file's content is another format than its extension, and the size is still found.
    WriteFile(Dir.filePath("jpeg.png"), EncodeJPEG(*B));
    WriteFile(Dir.filePath("bmp.jpg"), EncodeBMP(*B));
    for (const char* Name : {"png.bmp", "jpeg.png", "bmp.jpg"})
        EXPECT_EQ(DeclaredSize(Dir.filePath(Name)), QSize(21, 13)) << Name;
    // Unreadable content and a missing file both give an empty result rather than an exception.
    EXPECT_FALSE(DeclaredSize(Dir.filePath("junk.jpg")));
    EXPECT_FALSE(DeclaredSize(Dir.filePath("missing.jpg")));
    EXPECT_NO_THROW(cli::CheckMegapixels(Dir.filePath("junk.jpg"), 1));  // the load will say what is wrong
}

TEST(CliOptions, HelpForTheToolAndEachCommand)
{
    // HelpText(TCommand::None) is the tool-wide usage; each command's help starts with its own
    // usage line, mentions --help, and TryHelpLine points to that command's help.
    EXPECT_TRUE(HelpText(TCommand::None).startsWith("Usage: pictora COMMAND"));
    for (TCommand C : {TCommand::Adjust, TCommand::Effect, TCommand::Histogram, TCommand::Convert, TCommand::Info}) {
        EXPECT_TRUE(HelpText(C).startsWith("Usage: pictora " + CommandName(C))) << CommandName(C).toStdString();
        EXPECT_TRUE(HelpText(C).contains("--help"));
        EXPECT_TRUE(TryHelpLine(C).contains("pictora " + CommandName(C) + " --help"));
    }
    // Extensions are listed without their dot.
    EXPECT_TRUE(WritableExtensions().contains("jpg"));
    EXPECT_TRUE(WritableExtensions().contains("bmp"));
    EXPECT_TRUE(WritableExtensions().contains("png"));
}

TEST(CliOutputFiles, FolderOutputKeepsTheNameAndSwapsTheExtension)
{
    const struct {
        const char* Input;
        const char* Format;
        const char* Expected;
    } Cases[] = {
        {"a/photo.JPG", "", "out/photo.JPG"},
        {"a/photo.JPG", "bmp", "out/photo.bmp"},
        {"photo.tar.jpg", "png", "out/photo.tar.png"},
        {"/x/y.z/noext", "jpg", "out/noext.jpg"},
        {"../pic.bmp", "jpg", "out/pic.jpg"},
    };
    // An empty format keeps the extension as written ("JPG" stays upper case); only the last
    // extension is swapped ("photo.tar.jpg" gives "photo.tar.png"); a dot in a folder name is no
    // extension, so "noext" gains ".jpg"; the input's folders, ".." included, are dropped.
    for (const auto& C : Cases)
        EXPECT_EQ(FolderOutputPath(C.Input, "out", C.Format), QString::fromLatin1(C.Expected)) << C.Input;
}

// FileIdentity compares the file reached, not the spelling: a symbolic link, a hard link and a
// "./" path name the same file as "a", while "b" with equal content differs, and a missing file
// has no identity.
TEST(CliOutputFiles, IdentityFollowsLinks)
{
    QTemporaryDir Dir;
    WriteFile(Dir.filePath("a"), "x");
    ASSERT_TRUE(QFile::link(Dir.filePath("a"), Dir.filePath("sym")));
    // QFile::link above made a symbolic link; ::link makes a hard link to the same file.
    ASSERT_EQ(::link(QFile::encodeName(Dir.filePath("a")).constData(), QFile::encodeName(Dir.filePath("hard")).constData()), 0);
    WriteFile(Dir.filePath("b"), "x");
    EXPECT_EQ(FileIdentity(Dir.filePath("a")), FileIdentity(Dir.filePath("sym")));
    EXPECT_EQ(FileIdentity(Dir.filePath("a")), FileIdentity(Dir.filePath("hard")));
    EXPECT_EQ(FileIdentity(Dir.filePath("./a")), FileIdentity(Dir.filePath("a")));
    EXPECT_NE(FileIdentity(Dir.filePath("a")), FileIdentity(Dir.filePath("b")));
    EXPECT_FALSE(FileIdentity(Dir.filePath("missing")).has_value());
}

TEST(CliOutputFiles, AtomicFileAppearsOnlyOnCommit)
{
    QTemporaryDir Dir;
    const QString Target = Dir.filePath("out.bmp");
    WriteFile(Target, "old");
    {
        TAtomicFile F(Target);
        // The temporary lives in the target's folder and its name starts with a dot.
        EXPECT_EQ(QFileInfo(F.TempName()).absolutePath(), QFileInfo(Target).absolutePath());
        EXPECT_TRUE(QFileInfo(F.TempName()).fileName().startsWith('.'));
        WriteFile(F.TempName(), "half");
        // While the temporary is being written the old target keeps its content.
        EXPECT_EQ(ReadFile(Target), "old");
    }  // not committed: the temporary goes, the target stays
    // Only out.bmp is left, so the temporary was removed when F went out of scope uncommitted.
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{"out.bmp"});
    EXPECT_EQ(ReadFile(Target), "old");
    {
        TAtomicFile F(Target);
        WriteFile(F.TempName(), "new");
        // Commit puts the temporary's content under the target's name and leaves no other file
        // behind.
        F.Commit();
    }
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{"out.bmp"});
    EXPECT_EQ(ReadFile(Target), "new");

    // A new file gets the permissions of any new file (under the umask).
    const mode_t Mask = ::umask(022);
    {
        TAtomicFile F(Dir.filePath("fresh.bmp"));
        // Committing with nothing written still creates the target, so its mode can be checked.
        F.Commit();
    }
    ::umask(Mask);
    struct stat St {};
    ASSERT_EQ(::stat(QFile::encodeName(Dir.filePath("fresh.bmp")).constData(), &St), 0);
    // With the umask at 022, a new file's 0666 becomes 0644; the old mask is restored above so
    // later tests keep it.
    EXPECT_EQ(St.st_mode & 0777, 0644u);

    // The constructor throws EFCreateError when the target's folder does not exist.
    EXPECT_THROW(TAtomicFile(Dir.filePath("no/such/folder/x.bmp")), EFCreateError);

    // A name at the file system's limit still gets a temporary beside it.
    const QString Long = Dir.filePath(QString(251, u'n') + ".bmp");
    {
        // 251 letters plus ".bmp" make a 255-character name; writing through the temporary and
        // committing must still work.
        TAtomicFile F(Long);
        WriteFile(F.TempName(), "long");
        F.Commit();
    }
    EXPECT_EQ(ReadFile(Long), "long");
}

TEST(CliBatch, ProgressLineShowsFilesElapsedAndRemaining)
{
    // Minutes and two-digit seconds below an hour; 3725 s is 1 h 2 min 5 s, shown as "1:02:05".
    EXPECT_EQ(FormatDuration(0), "0:00");
    EXPECT_EQ(FormatDuration(65.4), "1:05");
    EXPECT_EQ(FormatDuration(3725), "1:02:05");
    // With nothing done there is no rate yet, so the time left is shown as "-:--".
    EXPECT_EQ(FormatProgress(0, 4, 0, 80), "[........................................] 0/4  0:00 elapsed  -:-- left");
    // Half done after 10 s: 10 s to go.
    const QString Half = FormatProgress(2, 4, 10, 80);
    // At width 80 the bar has 40 cells, and 2 of 4 done fills 20 of them; the time left is elapsed
    // times remaining over done, here 10 x 2 / 2 = 10 s, and 1 of 3 after 1 s gives 1 x 2 / 1 = 2
    // s.
    EXPECT_TRUE(Half.startsWith("[" + QString(20, '#') + QString(20, '.') + "]")) << Half.toStdString();
    EXPECT_TRUE(Half.endsWith("2/4  0:10 elapsed  0:10 left")) << Half.toStdString();
    // The whole line stays at most 79 characters for a width of 80.
    EXPECT_LE(FormatProgress(4, 4, 12, 80).size(), 79);
    // A narrow terminal keeps the figures and drops the bar.
    EXPECT_EQ(FormatProgress(1, 3, 1, 40), "1/3  0:01 elapsed  0:02 left");
}

// An exception thrown for one index is printed as "pictora: NAME: message", NAME being the input
// at that index, and the remaining indices still run.
TEST(CliBatch, AFailureIsReportedAndTheOthersGoOn)
{
    std::ostringstream Errors;
    QList<int> Done;
    const TBatchResult R = RunBatch({"a", "b", "c"},
                                    [&](int i) {
                                        if (i == 1)
                                            throw EInvalidGraphic("damaged");
                                        Done << i;
                                    },
                                    Errors, false);
    // Done counts every input handled, the failed one included: 3 with Failed 1.
    EXPECT_EQ(R.Done, 3);
    EXPECT_EQ(R.Failed, 1);
    EXPECT_EQ(Done, (QList<int>{0, 2}));
    EXPECT_EQ(Errors.str(), "pictora: b: damaged\n");
}

TEST(CliJPEGHeader, ReadsComponentsColourSpaceProgressionAndComments)
{
    QTemporaryDir Dir;
    const QImage Image = PatternImage(30, 20);
    // Going by the checks below, the first flag gives a one-component gray picture and the second
    // a progressive one; the second comment holds a newline and a trailing NUL (length 10 given so
    // the NUL is kept) and must come back byte for byte.
    WriteFile(Dir.filePath("c.jpg"), MakeJPEG(Image, {false, true, {"first", QByteArray("two\nlines\0", 10)}}));
    const TJPEGHeader C = ReadJPEGHeader(Dir.filePath("c.jpg"));
    EXPECT_EQ(C.Width, 30);
    EXPECT_EQ(C.Height, 20);
    EXPECT_EQ(C.Components, 3);
    EXPECT_EQ(C.ColorSpace, "YCbCr");
    EXPECT_TRUE(C.Progressive);
    EXPECT_EQ(C.Metadata.Comments, (QList<QByteArray>{"first", QByteArray("two\nlines\0", 10)}));

    WriteFile(Dir.filePath("g.jpg"), MakeJPEG(Image, {true, false, {}}));
    const TJPEGHeader G = ReadJPEGHeader(Dir.filePath("g.jpg"));
    EXPECT_EQ(G.Components, 1);
    EXPECT_EQ(G.ColorSpace, "grayscale");
    EXPECT_FALSE(G.Progressive);
    EXPECT_TRUE(G.Metadata.Comments.isEmpty());

    // Damaged and truncated headers: the library's message, no crash.
    WriteFile(Dir.filePath("bad.jpg"), "\xFF\xD8\xFF\xE0 this is no header");
    // A start marker and an APP0 marker followed by text is refused with EJPEGError.
    EXPECT_THROW(ReadJPEGHeader(Dir.filePath("bad.jpg")), EJPEGError);
    // The first 40 bytes of a valid file, cut off inside the header.
    WriteFile(Dir.filePath("cut.jpg"), ReadFile(Dir.filePath("c.jpg")).left(40));
    EXPECT_THROW(ReadJPEGHeader(Dir.filePath("cut.jpg")), EJPEGError);
    WriteFile(Dir.filePath("empty.jpg"), "");
    EXPECT_THROW(ReadJPEGHeader(Dir.filePath("empty.jpg")), EJPEGError);
    // A missing file throws EFOpenError, a different type from the EJPEGError of damaged or empty
    // content.
    EXPECT_THROW(ReadJPEGHeader(Dir.filePath("missing.jpg")), EFOpenError);
}

}  // namespace
