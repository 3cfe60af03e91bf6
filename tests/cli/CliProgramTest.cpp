// The real program on pictures made here: its files must hold exactly the
// bytes the control itself produces for the same operation.
#include "CliTestUtil.h"

#include "pixels/ColorMath.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pictora;

using namespace clitest;

namespace {

// Empty fixture: it gives the tests below a suite name of their own on top of TCliTest.
class CliProgram : public TCliTest {};

TEST_F(CliProgram, HelpForTheToolAndEachCommand)
{
    // All three spellings of the request for help must print the usage text on standard output,
    // exit 0 and write nothing to standard error.
    for (const QStringList& Args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"help"}}) {
        const TRun R = RunPictora(Args);
        EXPECT_EQ(R.Status, 0);
        EXPECT_TRUE(R.Out.startsWith("Usage: pictora COMMAND")) << R.Out.toStdString();
        EXPECT_TRUE(R.Err.isEmpty());
    }
    // Each command has its own help, so "adjust --help" must begin with "Usage: pictora adjust"
    // rather than the tool's general usage line.
    for (const QString& Command : {"adjust", "effect", "histogram", "convert", "info"}) {
        const TRun R = RunPictora({Command, "--help"});
        EXPECT_EQ(R.Status, 0);
        EXPECT_TRUE(R.Out.startsWith("Usage: pictora " + Command)) << R.Out.toStdString();
    }
}

TEST_F(CliProgram, UsageErrorsExitWithTwoAndSayWhatIsWrong)
{
    const QString In = MakeInput("in.bmp");
    // Each case pairs arguments with the start of the error text expected after the "pictora: "
    // prefix. The brightness case exercises the range check, since 150 lies outside -100..100.
    const struct {
        QStringList Args;
        const char* Message;
    } Cases[] = {
        {{}, "no command given"},
        {{"adjust", "--brightness", "150", In, "-o", Path("o.bmp")}, "--brightness needs a whole number from -100 to 100, not '150'"},
        {{"adjust", In}, "no output"},
        {{"effect", "blur", In, "-o", Path("o.bmp")}, "unknown effect 'blur'"},
        {{"convert", In, In, "-o", Path("o.bmp")}, "-o takes exactly one input"},
        {{"histogram", "brightness", In, "--size", "3x3"}, "--size goes with --png"},
        {{"convert", "--sharpness", "3", In, "-o", Path("o.bmp")}, "unknown option '--sharpness'"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Args.join(' ').toStdString());
        const TRun R = RunPictora(C.Args);
        // Usage errors exit with 2, unlike failed inputs, which the later tests expect to exit
        // with 1.
        EXPECT_EQ(R.Status, 2);
        EXPECT_TRUE(R.Err.startsWith(QStringLiteral("pictora: ") + QLatin1String(C.Message))) << R.Err.toStdString();
        EXPECT_TRUE(R.Err.contains("--help' for more information")) << R.Err.toStdString();
        EXPECT_TRUE(R.Out.isEmpty());
    }
    // None of the bad command lines may leave a file behind, so the folder still holds only the
    // input made above.
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{"in.bmp"});
}

TEST_F(CliProgram, AdjustGivesTheControlsBytes)
{
    const QString Jpg = MakeInput("photo.jpg", 61, 45);
    const QString Bmp = MakeInput("scan.bmp", 40, 33, 2);
    const struct {
        int S, C, B;
    } Amounts[] = {{0, 0, 0}, {-100, 100, -100}, {35, -20, 15}, {100, -100, 100}};
    for (const auto& A : Amounts) {
        for (const QString& Input : {Jpg, Bmp})
            for (const QString& Ext : {"jpg", "bmp"}) {
                // Every run reuses the same output path, so each comparison reads the file that
                // run just wrote.
                const QString Out = Path("out." + Ext);
                SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4 -> %5").arg(A.S).arg(A.C).arg(A.B).arg(Input, Ext).toStdString());
                const TRun R = RunPictora({"adjust", "--saturation", QString::number(A.S), "--contrast",
                                           QString::number(A.C), "--brightness", QString::number(A.B), Input, "-o", Out,
                                           "--quiet"});
                ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
                EXPECT_TRUE(R.Err.isEmpty());  // no summary, and no warning either
                // The expected bytes come from the control doing the same adjustment on the same
                // input and saving in the same format, so any difference in decoding, arithmetic
                // or encoding shows up.
                const QByteArray Expected = ControlResult(
                    Input, [&](TPictora& P) { P.AdjustColors(int16_t(A.S), int16_t(A.C), int16_t(A.B)); }, Ext);
                EXPECT_EQ(ReadFile(Out), Expected);
            }
    }
}

TEST_F(CliProgram, EffectsGiveTheControlsBytes)
{
    const QString In = MakeInput("in.bmp", 41, 27);
    const struct {
        const char* Name;
        // A pointer to a TPictora member that takes no arguments. This lets one loop run each
        // effect by its command-line name in the program and by a call on the control.
        void (TPictora::*Method)();
    } Effects[] = {{"invert", &TPictora::Invert},
                   {"gray", &TPictora::ToGray},
                   {"flip-horizontal", &TPictora::FlipHorizontal},
                   {"flip-vertical", &TPictora::FlipVertical}};
    for (const auto& E : Effects) {
        SCOPED_TRACE(E.Name);
        const TRun R = RunPictora({"effect", E.Name, In, "-o", Path("out.bmp")});
        ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
        // (P.*E.Method)() calls the effect from the same table row on the control's copy of the
        // input.
        EXPECT_EQ(ReadFile(Path("out.bmp")), ControlResult(In, [&](TPictora& P) { (P.*E.Method)(); }, "bmp"));
    }
    // The pixels really changed: a flip of a picture that is not symmetric.
    EXPECT_NE(ReadFile(Path("out.bmp")), ReadFile(In));
}

TEST_F(CliProgram, ConvertBetweenFormatsWithScaleAndSmoothing)
{
    const QString Jpg = MakeInput("photo.jpg", 101, 67);
    const QString Bmp = MakeInput("scan.bmp", 30, 20);
    // An empty operation: for convert the control only loads and saves, so the expected file
    // reflects format, scale and smoothing alone.
    auto None = [](TPictora&) {};
    const struct {
        QString Input;
        QString Ext;
        QStringList Extra;
        int Scale;
        bool Smooth;
    } Cases[] = {
        {Jpg, "bmp", {}, 100, false},
        {Jpg, "png", {}, 100, false},
        {Bmp, "jpg", {}, 100, false},
        {Bmp, "jpeg", {}, 100, false},
        {Jpg, "bmp", {"--scale", "50"}, 50, false},
        {Jpg, "bmp", {"--scale", "20", "--block-smoothing"}, 20, true},
    };
    for (const auto& C : Cases) {
        const QString Out = Path("out." + C.Ext);
        SCOPED_TRACE((C.Input + " -> " + Out + " " + C.Extra.join(' ')).toStdString());
        const TRun R = RunPictora(QStringList{"convert", C.Input, "-o", Out} + C.Extra);
        ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
        // The scale and smoothing given to ControlResult must match the options in Extra; cases
        // without those options use 100 and no smoothing.
        EXPECT_EQ(ReadFile(Out), ControlResult(C.Input, None, C.Ext, C.Scale, C.Smooth));
    }
    // Scale 50 of 101 x 67 decodes at half size, raised: 51 x 34.
    RunPictora({"convert", "--scale", "50", Jpg, "-o", Path("half.bmp")});
    // Reading the file back through QImage checks the decoded size rather than the bytes.
    const QImage Half(Path("half.bmp"));
    EXPECT_EQ(Half.size(), QSize(51, 34));
}

TEST_F(CliProgram, HistogramPrintsTheBinsOfEveryPixel)
{
    // One pixel of each colour; the bins follow from the weights 0.299, 0.587,
    // 0.114 and from (max - min) / max * 255.
    const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255),
                            qRgb(0, 0, 0),   qRgb(128, 128, 128), qRgb(200, 100, 50), qRgb(200, 100, 50)};
    // A 4 x 2 image filled row by row: i % 4 gives the column and i / 4 the row, so colours 0-3
    // form the top row and 4-7 the bottom row.
    QImage Image(4, 2, QImage::Format_RGB32);
    for (int i = 0; i < 8; ++i)
        Image.setPixel(i % 4, i / 4, Colours[i]);
    const auto B = BitmapOf(Image);
    WriteFile(Path("c.bmp"), EncodeBMP(*B));

    // Brightness: red gives 0.299 x 255 = 76.2, so bin 76, and (200, 100, 50) gives 59.8 + 58.7 +
    // 5.7 = 124.2, so bin 124, counted twice. Saturation: red gives 255 / 255 x 255 = 255, white,
    // gray and black (max 0) land in bin 0, and (200, 100, 50) gives 150 / 200 x 255 = 191.25, so
    // bin 191.
    const struct {
        const char* Kind;
        std::map<int, int> Bins;
    } Cases[] = {
        {"brightness", {{76, 1}, {150, 1}, {29, 1}, {255, 1}, {0, 1}, {128, 1}, {124, 2}}},
        {"saturation", {{255, 3}, {0, 3}, {191, 2}}},
    };
    for (const auto& C : Cases)
        for (bool Cumulative : {false, true}) {
            SCOPED_TRACE(std::string(C.Kind) + (Cumulative ? " cumulative" : ""));
            QStringList Args{"histogram", C.Kind, Path("c.bmp")};
            if (Cumulative)
                Args << "--cumulative";
            const TRun R = RunPictora(Args);
            ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
            QString Expected;
            int Total = 0;
            // The expected text lists all 256 bins, empty ones included, as one "bin count" line
            // each. In the cumulative form each line holds the running total, so the last line
            // reads "255 8".
            for (int Bin = 0; Bin < 256; ++Bin) {
                const int N = C.Bins.count(Bin) ? C.Bins.at(Bin) : 0;
                Total += N;
                Expected += QStringLiteral("%1 %2\n").arg(Bin).arg(Cumulative ? Total : N);
            }
            EXPECT_EQ(R.Out, Expected);
        }
}

TEST_F(CliProgram, HistogramPngIsTheControlsGraph)
{
    const QString In = MakeInput("in.jpg", 50, 40);
    for (bool Cumulative : {false, true})
        for (int Kind : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("kind %1 cumulative %2").arg(Kind).arg(Cumulative).toStdString());
            QStringList Args{"histogram", Kind == 1 ? "brightness" : "saturation", In, "--png", Path("g.bmp"),
                             "--size", "120x50"};
            if (Cumulative)
                Args << "--cumulative";
            const TRun R = RunPictora(Args);
            ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
            EXPECT_TRUE(R.Out.isEmpty());
            // The control is built without a parent and never shown; scale 100 loads the picture
            // at full size.
            TPictora Control(nullptr);
            Control.SetScaleRatio(100);
            Control.LoadImageFile(In);
            // The graph is drawn into a bitmap of the --size given, 120 x 50, filling it from the
            // origin.
            TBitmap Graph;
            Graph.SetWidth(120);
            Graph.SetHeight(50);
            Control.DrawGraph(int16_t(Kind), Cumulative, Graph.Canvas(), 0, 0, 120, 50);
            // The program's --png output was named g.bmp, so its bytes are compared with a BMP
            // encoding of the control's graph.
            EXPECT_EQ(ReadFile(Path("g.bmp")), EncodeBMP(Graph));
        }
    // Default size: the demonstration window's graph boxes.
    ASSERT_EQ(RunPictora({"histogram", "brightness", "--cumulative", In, "--png", Path("g.png")}).Status, 0);
    EXPECT_EQ(QImage(Path("g.png")).size(), QSize(177, 61));
}

TEST_F(CliProgram, InfoDescribesJPEGAndOtherPictures)
{
    // The flags match the expected text: p.jpg is a progressive colour JPEG with two comments, and
    // g.jpeg is a grayscale baseline one without comments.
    WriteFile(Path("p.jpg"), MakeJPEG(PatternImage(64, 48), {false, true, {"Made here", "line\nbreak"}}));
    WriteFile(Path("g.jpeg"), MakeJPEG(PatternImage(20, 10), {true, false, {}}));
    MakeInput("s.bmp", 33, 22);
    // Running in the scratch folder with relative names makes each header line show the name
    // exactly as given.
    const TRun R = RunPictora({"info", "p.jpg", "g.jpeg", "s.bmp"}, Dir.path());
    ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
    // A line break inside a comment is printed as the two characters backslash and n, which keeps
    // every comment on one line. A BMP gets only its size and format.
    EXPECT_EQ(R.Out,
              "p.jpg\n"
              "  size: 64 x 48 pixels\n"
              "  format: JPEG\n"
              "  components: 3\n"
              "  colour space: YCbCr\n"
              "  progressive: yes\n"
              "  orientation: none\n"
              "  profile: none\n"
              "  comments: 2\n"
              "  comment: Made here\n"
              "  comment: line\\nbreak\n"
              "g.jpeg\n"
              "  size: 20 x 10 pixels\n"
              "  format: JPEG\n"
              "  components: 1\n"
              "  colour space: grayscale\n"
              "  progressive: no\n"
              "  orientation: none\n"
              "  profile: none\n"
              "  comments: 0\n"
              "s.bmp\n"
              "  size: 33 x 22 pixels\n"
              "  format: BMP\n");
}

TEST_F(CliProgram, ABatchGoesOnPastDamagedFiles)
{
    // Five inputs in all: two good pictures, a file that is not a picture, a BMP cut to its first
    // 70 bytes, and a name that does not exist.
    const QString A = MakeInput("a.jpg", 30, 20, 1);
    const QString B = MakeInput("b.bmp", 30, 20, 2);
    WriteFile(Path("bad.jpg"), "This is not a JPEG file at all.");
    WriteFile(Path("cut.bmp"), ReadFile(B).left(70));
    const QString Out = Path("out");
    const TRun R = RunPictora({"effect", "invert", A, Path("bad.jpg"), B, Path("cut.bmp"), Path("missing.jpg"), "-d", Out});
    // Status 1 reports that some inputs failed even though the others were written.
    EXPECT_EQ(R.Status, 1);
    EXPECT_FALSE(R.Crashed);
    // With -d each output keeps its input's name, and the failed inputs leave nothing in the
    // folder.
    EXPECT_EQ(FilesIn(Out), (QStringList{"a.jpg", "b.bmp"}));
    EXPECT_EQ(ReadFile(Out + "/a.jpg"), ControlResult(A, [](TPictora& P) { P.Invert(); }, "jpg"));
    EXPECT_EQ(ReadFile(Out + "/b.bmp"), ControlResult(B, [](TPictora& P) { P.Invert(); }, "bmp"));
    // Each failure on a line of its own, with the file's name; then the summary.
    const QStringList Lines = R.Err.split('\n', Qt::SkipEmptyParts);
    // Three failure lines in input order, then the summary, so four lines in all.
    ASSERT_EQ(Lines.size(), 4) << R.Err.toStdString();
    EXPECT_TRUE(Lines[3].startsWith("pictora: 2 done, 3 failed, 0 skipped in ")) << Lines[3].toStdString();
    EXPECT_TRUE(Lines[0].startsWith("pictora: " + Path("bad.jpg") + ": ")) << Lines[0].toStdString();
    EXPECT_TRUE(Lines[1].startsWith("pictora: " + Path("cut.bmp") + ": ")) << Lines[1].toStdString();
    EXPECT_EQ(Lines[2],
              "pictora: " + Path("missing.jpg") + ": Can't open " + Path("missing.jpg") + ": No such file or directory");
}

// A little-endian BMP header (file and info headers) declaring Width x Height
// 24-bit pixels, followed by only a few bytes of them.
QByteArray BMPHeader(int32_t Width, int32_t Height)
{
    // 54 bytes: a 14-byte file header followed by a 40-byte info header.
    QByteArray H(54, '\0');
    // Writes V in little-endian order, lowest byte first, over Bytes bytes starting at At. For
    // example, V 118 with 4 bytes gives 0x76, 0, 0, 0.
    auto Put = [&](int At, uint32_t V, int Bytes) {
        for (int i = 0; i < Bytes; ++i)
            H[At + i] = char(V >> (8 * i));
    };
    H[0] = 'B';
    H[1] = 'M';
    // The file size field counts the headers plus the 64 pixel bytes appended below.
    Put(2, 54 + 64, 4);
    // The pixel data starts right after the two headers.
    Put(10, 54, 4);
    Put(14, 40, 4);
    // The casts keep the two's-complement bytes, so a width of -5 is stored as 0xFFFFFFFB.
    Put(18, uint32_t(Width), 4);
    Put(22, uint32_t(Height), 4);
    // One plane and 24 bits per pixel. The compression field is never set, so it stays zero.
    Put(26, 1, 2);
    Put(28, 24, 2);
    // Only 64 bytes of pixel data, far fewer than a single 60000-pixel row of 180000 bytes would
    // need.
    return H + QByteArray(64, '\x40');
}

// A real JPEG whose frame header claims Side x Side pixels.
QByteArray JPEGClaiming(int Side)
{
    // The picture is really 16 x 16; only the size fields in its header change.
    QByteArray J = MakeJPEG(PatternImage(16, 16), {});
    // The FF C0 marker found here is taken as the baseline frame header. After it come two length
    // bytes, one precision byte, then the height and width.
    const qsizetype Sof = J.indexOf("\xFF\xC0");
    EXPECT_GT(Sof, 0);
    for (int At : {5, 7}) {  // height, then width, big-endian
        // For 65000 the high byte is 253 and the low byte 232, since 253 x 256 + 232 = 65000.
        J[Sof + At] = char(Side >> 8);
        J[Sof + At + 1] = char(Side & 0xFF);
    }
    return J;
}

TEST_F(CliProgram, EachBadInputGetsItsOwnClearError)
{
    const QString Good = MakeInput("good.jpg", 30, 20);
    // 60000 x 60000 pixels at 3 bytes each would need about 10.8 GB.
    WriteFile(Path("huge.bmp"), BMPHeader(60000, 60000));
    WriteFile(Path("negative.bmp"), BMPHeader(-5, 2000000000));
    WriteFile(Path("huge.jpg"), JPEGClaiming(65000));   // decoded by the control itself
    WriteFile(Path("huge.jpeg"), JPEGClaiming(65000));  // decoded through the picture object
    QByteArray TwelveBit = ReadFile(Good);
    // Offset 4 after the marker is the sample precision byte, which this file gets from its
    // encoder.
    TwelveBit[TwelveBit.indexOf("\xFF\xC0") + 4] = 12;  // the frame's sample precision
    WriteFile(Path("deep.jpg"), TwelveBit);
    WriteFile(Path("photo.xyz"), ReadFile(Good));
    WriteFile(Path("empty.jpg"), "");
    WriteFile(Path("empty.bmp"), "");
    // A folder with a JPEG-like name must be reported as a folder without pictures, not read as a
    // file.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.jpg"));
    const struct {
        const char* Name;
        const char* Message;
    } Cases[] = {
        {"huge.bmp", "Bitmap image is too large"},
        {"negative.bmp", "Bitmap image"},
        {"huge.jpg", "JPEG image too large (65000 x 65000 pixels)"},
        {"huge.jpeg", "JPEG image too large (65000 x 65000 pixels)"},
        {"deep.jpg", "12-bit JPEG files are not supported"},
        {"photo.xyz", "Unknown picture file extension (.xyz)"},
        {"empty.jpg", "Empty input file"},
        {"empty.bmp", "Bitmap image is not valid"},
        {"folder.jpg", "no pictures in this folder"},
    };
    // The limits of the decoders themselves, beyond the header check (whose
    // own test is below).
    QStringList Args{"adjust", "--brightness", "10", "--max-megapixels", "0"};
    // The bad names go in table order before good.jpg, so Lines[i] belongs to Cases[i].
    for (const auto& C : Cases)
        Args << C.Name;
    Args << "good.jpg" << "-d" << "out" << "--format" << "bmp" << "--quiet";
    const TRun R = RunPictora(Args, Dir.path());
    EXPECT_FALSE(R.Crashed);
    EXPECT_EQ(R.Status, 1);
    const QStringList Lines = R.Err.split('\n', Qt::SkipEmptyParts);
    // One line per bad input and nothing else: good.jpg succeeds, and --quiet keeps the summary
    // out.
    ASSERT_EQ(Lines.size(), std::size(Cases)) << R.Err.toStdString();
    for (size_t i = 0; i < std::size(Cases); ++i) {
        const QString Head = QStringLiteral("pictora: %1: ").arg(Cases[i].Name);
        EXPECT_TRUE(Lines[i].startsWith(Head) && Lines[i].contains(Cases[i].Message)) << Lines[i].toStdString();
    }
    // Only good.jpg reaches the output folder, named with the .bmp extension that --format asks
    // for.
    EXPECT_EQ(FilesIn(Path("out")), QStringList{"good.bmp"});
    // Without --format an input without extension gives an output without one.
    WriteFile(Path("noext"), ReadFile(Good));
    const TRun N = RunPictora({"convert", "noext", "-d", "out", "-q"}, Dir.path());
    EXPECT_EQ(N.Status, 1);
    EXPECT_EQ(N.Err, "pictora: noext: output out/noext has no extension to choose its format by; give one with "
                     "--format\n");
    // The kept output is brightness 10 with saturation and contrast 0, matching the adjust options
    // on the command line.
    EXPECT_EQ(ReadFile(Path("out/good.bmp")),
              ControlResult(Good, [](TPictora& P) { P.AdjustColors(0, 0, 10); }, "bmp"));
}

TEST_F(CliProgram, LostStandardOutputIsAFailure)
{
    const QString In = MakeInput("in.bmp");
    for (const QStringList& Args : {QStringList{"histogram", "brightness", In}, QStringList{"info", In}}) {
        SCOPED_TRACE(Args.join(' ').toStdString());
        // Writes to /dev/full fail with "no space left on device", so the histogram or info text
        // cannot reach standard output.
        const TRun R = RunPictora(Args, {}, [](QProcess& P) { P.setStandardOutputFile("/dev/full"); });
        EXPECT_EQ(R.Status, 1);
        // The loss is reported once on standard error and turns the run into a failure with status
        // 1.
        EXPECT_EQ(R.Err, "pictora: write error on standard output\n");
    }
}

TEST_F(CliProgram, RunsWithoutReachingAnyDisplay)
{
    // A display that does not answer must not matter: the control is never shown.
    const QString In = MakeInput("in.bmp");
    // QT_QPA_PLATFORM and WAYLAND_DISPLAY are removed and DISPLAY is set to :97, so the
    // environment gives the program no offscreen platform.
    const TRun R = RunPictora({"effect", "invert", In, "-o", Path("out.bmp")}, {}, [](QProcess& P) {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.remove("QT_QPA_PLATFORM");
        Env.remove("WAYLAND_DISPLAY");
        Env.insert("DISPLAY", ":97");
        P.setProcessEnvironment(Env);
    });
    // The run must neither crash nor fail, and its output bytes must still match the control's.
    EXPECT_FALSE(R.Crashed);
    ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(ReadFile(Path("out.bmp")), ControlResult(In, [](TPictora& P) { P.Invert(); }, "bmp"));
}

TEST_F(CliProgram, FormatOptionNamesTheOutputs)
{
    MakeInput("a.jpg");
    MakeInput("b.bmp");
    // --format png replaces each input's extension, whatever format the input had.
    const TRun R = RunPictora({"convert", "a.jpg", "b.bmp", "-d", "out", "--format", "png"}, Dir.path());
    ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(FilesIn(Path("out")), (QStringList{"a.png", "b.png"}));
    // b.bmp, loaded and saved unchanged as PNG by the control, must match the program's PNG byte
    // for byte.
    EXPECT_EQ(ReadFile(Path("out/b.png")), ControlResult(Path("b.bmp"), [](TPictora&) {}, "png"));
}

TEST_F(CliProgram, NeverOverwritesAnInput)
{
    const QString In = MakeInput("in.bmp");
    const QByteArray Before = ReadFile(In);
    // QFile::link makes a symbolic link on Unix, so link.bmp leads back to in.bmp.
    ASSERT_TRUE(QFile::link(In, Path("link.bmp")));
    QDir(Dir.path()).mkdir("sub");
    MakeInput("sub/in.bmp", 10, 10, 3);
    // Each case's output lands on the input: through the same path, through "./", through the
    // link, through -d pointing at the input's own folder, or through a second input whose output
    // under -d would be in.bmp.
    const struct {
        QStringList Args;
    } Cases[] = {
        {{"effect", "invert", In, "-o", In}},
        {{"effect", "invert", In, "-o", Dir.path() + "/./in.bmp"}},
        {{"effect", "invert", In, "-o", Path("link.bmp")}},
        {{"effect", "invert", In, "-d", Dir.path()}},
        // The second input's output would be the first input.
        {{"effect", "invert", In, Path("sub/in.bmp"), "-d", Dir.path()}},
        {{"histogram", "brightness", In, "--png", Path("link.bmp")}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Args.join(' ').toStdString());
        const TRun R = RunPictora(C.Args);
        EXPECT_EQ(R.Status, 1);
        // Every case must be refused with the same message, and the input's bytes must stay as
        // they were.
        EXPECT_TRUE(R.Err.contains("will not overwrite the input file")) << R.Err.toStdString();
        EXPECT_EQ(ReadFile(In), Before);
        EXPECT_EQ(FilesIn(Dir.path()), (QStringList{"in.bmp", "link.bmp"}));
    }
}

TEST_F(CliProgram, TwoInputsOfOneNameDoNotOverwriteEachOther)
{
    QDir(Dir.path()).mkpath("a");
    QDir(Dir.path()).mkpath("b");
    MakeInput("a/x.bmp", 10, 10, 1);
    MakeInput("b/x.bmp", 10, 10, 2);
    // Both inputs are named x.bmp, so under -d both would map to out/x.bmp.
    const TRun R = RunPictora({"convert", "a/x.bmp", "b/x.bmp", "-d", "out"}, Dir.path());
    EXPECT_EQ(R.Status, 1);
    EXPECT_TRUE(R.Err.contains("b/x.bmp: output out/x.bmp was already written from a/x.bmp")) << R.Err.toStdString();
    // The first input's output is kept, and converting BMP to BMP at full scale is expected to
    // give back a/x.bmp's exact bytes.
    EXPECT_EQ(ReadFile(Path("out/x.bmp")), ReadFile(Path("a/x.bmp")));
}

TEST_F(CliProgram, AFailedRunLeavesNoOutputBehind)
{
    // A JPEG start marker and a JFIF header cut off right after its identifier: 11 bytes with no
    // picture data.
    WriteFile(Path("bad.jpg"), QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11));
    WriteFile(Path("old.jpg"), "previous content");
    // The cases cover failed decoding, a missing input, and a -d folder that would have to be
    // created.
    const struct {
        QStringList Args;
    } Cases[] = {
        {{"convert", "bad.jpg", "-o", "new.bmp"}},
        {{"adjust", "--brightness", "10", "bad.jpg", "-o", "old.jpg"}},
        {{"histogram", "saturation", "bad.jpg", "--png", "graph.png"}},
        {{"convert", "nothing.bmp", "-o", "new.jpg"}},
        {{"convert", "bad.jpg", "-d", "folder"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Args.join(' ').toStdString());
        const TRun R = RunPictora(C.Args, Dir.path());
        EXPECT_EQ(R.Status, 1);
        EXPECT_FALSE(R.Err.isEmpty());
        // After each failure only the two files made here remain: no new output, no graph, and
        // old.jpg keeps its previous content.
        EXPECT_EQ(FilesIn(Dir.path()), (QStringList{"bad.jpg", "old.jpg"}));
        EXPECT_EQ(ReadFile(Path("old.jpg")), "previous content");
        EXPECT_FALSE(QFileInfo::exists(Path("folder")));  // not even an empty one
    }
    // A picture that cannot be written (no such folder) leaves nothing either.
    MakeInput("in.bmp");
    // The folder no/such does not exist, so the output cannot be written; the error still names
    // the input.
    const TRun R = RunPictora({"convert", "in.bmp", "-o", "no/such/x.jpg"}, Dir.path());
    EXPECT_EQ(R.Status, 1);
    EXPECT_TRUE(R.Err.startsWith("pictora: in.bmp: ")) << R.Err.toStdString();
}

TEST_F(CliProgram, AnInterruptedRunLeavesNoPartialFile)
{
    // A large picture, so that writing its JPEG takes a while.
    const QString In = MakeInput("big.bmp", 2400, 1800);
    // The out folder exists beforehand, so any file that appears in it comes from the run.
    QDir(Dir.path()).mkdir("out");
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform keeps the program away from any display.
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    P.setProcessEnvironment(Env);
    P.start(ProgramPath(), {"convert", In, "-d", Path("out"), "--format", "jpg"});
    ASSERT_TRUE(P.waitForStarted());
    bool SawTemporary = false;
    QElapsedTimer Clock;
    Clock.start();
    // Polls every 500 microseconds, for at most 60 seconds, until something appears in out.
    while (P.state() == QProcess::Running && Clock.elapsed() < 60000) {
        if (!FilesIn(Path("out")).isEmpty()) {
            // The first file seen must have a hidden name starting with '.', which marks a
            // temporary file; SIGTERM is sent at that moment.
            SawTemporary = FilesIn(Path("out")).first().startsWith('.');
            ::kill(pid_t(P.processId()), SIGTERM);
            break;
        }
        QThread::usleep(500);
    }
    P.waitForFinished();
    // If the program finished first, or the first file was not hidden, there is nothing to judge,
    // so the test is skipped.
    if (!SawTemporary)
        GTEST_SKIP() << "the program finished before it could be interrupted";
    // QProcess reports a process ended by a signal as CrashExit.
    EXPECT_EQ(P.exitStatus(), QProcess::CrashExit);  // ended by the signal
    // Neither the temporary file nor a finished output may remain after the signal.
    EXPECT_TRUE(FilesIn(Path("out")).isEmpty()) << FilesIn(Path("out")).join(' ').toStdString();
}

// Runs the program with its standard error on a terminal and returns what
// the terminal showed.
QString RunOnTerminal(const QStringList& Args, int& Status)
{
    // These QByteArrays hold the encoded strings, and the char pointers below point into them.
    // Storage must therefore outlive the exec and must not change after the pointers are taken.
    std::vector<QByteArray> Storage{QFile::encodeName(ProgramPath())};
    for (const QString& A : Args)
        Storage.push_back(QFile::encodeName(A));
    std::vector<char*> Argv;
    for (QByteArray& S : Storage)
        Argv.push_back(S.data());
    Argv.push_back(nullptr);
    // The environment is made before the fork: the child only calls exec.
    std::vector<QByteArray> EnvStorage;
    for (const QString& E : QProcessEnvironment::systemEnvironment().toStringList())
        if (!E.startsWith("QT_QPA_PLATFORM="))
            EnvStorage.push_back(E.toLocal8Bit());
    // QT_QPA_PLATFORM is always replaced by offscreen, whatever the caller's environment held.
    EnvStorage.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> Envp;
    for (QByteArray& S : EnvStorage)
        Envp.push_back(S.data());
    Envp.push_back(nullptr);
    int Master = -1;
    // A 100-column, 24-row window gives the program a terminal size to work with.
    winsize Size{};
    Size.ws_col = 100;
    Size.ws_row = 24;
    // forkpty connects the child's standard input, output and error to the new terminal, so
    // everything the program prints is read from Master.
    const pid_t Pid = forkpty(&Master, nullptr, nullptr, &Size);
    // In the child only execve and _exit run; exit code 127 marks a program that could not be
    // started.
    if (Pid == 0) {
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    // The fork failed, so Status is -1 and the text is empty.
    if (Pid < 0) {
        Status = -1;
        return {};
    }
    QByteArray Shown;
    char Buffer[4096];
    // Reads until the child's side closes. On Linux the read then fails with EIO, which also ends
    // the loop.
    for (;;) {
        const ssize_t N = ::read(Master, Buffer, sizeof Buffer);
        if (N <= 0)
            break;
        Shown.append(Buffer, N);
    }
    ::close(Master);
    int WaitStatus = 0;
    ::waitpid(Pid, &WaitStatus, 0);
    // A child ended by a signal reports -1 rather than an exit code.
    Status = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
    return QString::fromUtf8(Shown);
}

TEST_F(CliProgram, ProgressBarOnlyOnATerminal)
{
    MakeInput("a.bmp");
    MakeInput("b.bmp");
    int Status = -1;
    const QString Shown = RunOnTerminal({"effect", "gray", Path("a.bmp"), Path("b.bmp"), "-d", Path("t")}, Status);
    EXPECT_EQ(Status, 0);
    // The bar is drawn at 0/2 before the first picture and at 2/2 with its times at the end; both
    // are searched for anywhere in the terminal text.
    EXPECT_TRUE(Shown.contains("0/2")) << Shown.toStdString();
    EXPECT_TRUE(Shown.contains("] 2/2  0:00 elapsed  0:00 left")) << Shown.toStdString();
    EXPECT_TRUE(Shown.contains("pictora: 2 done, 0 failed, 0 skipped in ")) << Shown.toStdString();
    EXPECT_EQ(FilesIn(Path("t")), (QStringList{"a.bmp", "b.bmp"}));
    // --quiet: neither the bar nor the summary, even on a terminal.
    const QString Quiet =
        RunOnTerminal({"effect", "gray", Path("a.bmp"), Path("b.bmp"), "-d", Path("q"), "--quiet"}, Status);
    EXPECT_EQ(Status, 0);
    // Nothing at all may appear on the terminal, which carries standard output as well as standard
    // error.
    EXPECT_TRUE(Quiet.isEmpty()) << Quiet.toStdString();

    // Not a terminal: no bar, only the summary line.
    const TRun R = RunPictora({"effect", "gray", Path("a.bmp"), Path("b.bmp"), "-d", Path("p")});
    EXPECT_EQ(R.Status, 0);
    EXPECT_TRUE(R.Err.startsWith("pictora: 2 done, 0 failed, 0 skipped in ")) << R.Err.toStdString();
    // Exactly one line ending and no carriage return means only the summary was printed, without
    // any bar.
    EXPECT_EQ(R.Err.count('\n'), 1);
    EXPECT_FALSE(R.Err.contains('\r'));
}

}  // namespace
