// Batches at scale through the real program: worker processes, folders, file
// lists, shares for many machines, the report, resuming, quality and the
// header size check.
#include "CliTestUtil.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <set>

using namespace pictora;
using namespace clitest;

namespace {

class CliScale : public TCliTest {
protected:
    // Inputs p0..p{Count-1}, JPEG and BMP by turns, each a different picture.
    QStringList MakeInputs(int Count, int Width = 40, int Height = 30, const QString& Folder = "in")
    {
        QDir(Dir.path()).mkpath(Folder);
        QStringList Names;
        for (int i = 0; i < Count; ++i)
            Names << MakeInput(QStringLiteral("%1/p%2.%3").arg(Folder).arg(i).arg(i % 2 ? "bmp" : "jpg"), Width, Height,
                               uint32_t(i + 1));
        return Names;
    }
    // The report's records, in order.
    QList<QJsonObject> Records(const QString& Name)
    {
        // Splitting on newlines leaves an empty piece after the last record, which is skipped; a
        // line that is not JSON gives an empty object.
        QList<QJsonObject> Result;
        for (const QByteArray& Line : ReadFile(Name).split('\n'))
            if (!Line.isEmpty())
                Result << QJsonDocument::fromJson(Line).object();
        return Result;
    }
};

// Threads (the default), worker processes and the alias --threads against one
// file at a time, over pictures, a file that is no picture, a missing one,
// files that make libpng and libtiff speak behind Qt's readers, and a JPEG
// whose 500 scans take far longer than --max-seconds.
TEST_F(CliScale, ParallelRunsGiveTheBytesAndMessagesOfOneAtATime)
{
    // The inputs end as 12: seven pictures, bad.jpg, damaged.png, slow.jpg, short.tif and
    // missing.bmp, inserted so that failures sit between good files.
    QStringList Inputs = MakeInputs(7);
    WriteFile(Path("in/bad.jpg"), "not a picture");
    Inputs.insert(3, Path("in/bad.jpg"));
    Inputs << Path("in/missing.bmp");
    const QImage Picture = PatternImage(40, 30);
    ASSERT_TRUE(Picture.save(Path("in/whole.png")));
    QByteArray Png = ReadFile(Path("in/whole.png"));
    // Inverting one byte ten bytes after the IDAT tag damages the compressed pixel data while the
    // file's start stays intact.
    Png[Png.indexOf("IDAT") + 10] ^= char(0xFF);
    WriteFile(Path("in/damaged.png"), Png);
    ASSERT_TRUE(Picture.save(Path("in/whole.tif")));
    const QByteArray Tiff = ReadFile(Path("in/whole.tif"));
    // Half of a valid TIFF: the file starts well and ends early.
    WriteFile(Path("in/short.tif"), Tiff.left(Tiff.size() / 2));
    TJPEGOptions Progressive;
    Progressive.Gray = Progressive.Progressive = true;
    // About 5 s of decoding on an idle core, so that it outlasts
    // --max-seconds 1 on any machine.
    QImage Flat(12000, 8000, QImage::Format_RGB32);
    Flat.fill(Qt::gray);
    // A gray progressive JPEG of 12000 x 8000, rewritten to 500 scans.
    WriteFile(Path("in/slow.jpg"), WithScans(MakeJPEG(Flat, Progressive), 500));
    Inputs.insert(5, Path("in/damaged.png"));
    Inputs.insert(6, Path("in/slow.jpg"));
    Inputs.insert(1, Path("in/short.tif"));
    // --max-seconds 1 stops slow.jpg in every run, so each run fails on the same five inputs and
    // exits with 1.
    const QStringList Common{"adjust", "--contrast", "30", "--format", "jpg", "--max-seconds", "1", "-q"};
    // Quiet: the summaries' times could differ.
    const TRun One = RunPictora(Common + QStringList{"-j", "1", "-d", Path("one"), "--report", Path("one.jsonl")} + Inputs);
    EXPECT_EQ(One.Status, 1);
    // Each library's words under the name of its file.
    for (const QString& Line : {QStringLiteral("damaged.png: warning: libpng error: "),
                                QStringLiteral("short.tif: warning: TIFF"),
                                QStringLiteral("slow.jpg: stopped after 1 seconds (--max-seconds)\n")})
        EXPECT_TRUE(One.Err.contains("pictora: " + Path("in/" + Line))) << Line.toStdString() << '\n' << One.Err.toStdString();
    // Only the seven generated pictures give outputs; the five other inputs write nothing.
    const QStringList Files = FilesIn(Path("one"));
    ASSERT_EQ(Files.size(), 7);
    // p1.bmp comes out as p1.jpg, byte for byte what the library gives for AdjustColors(0, 30, 0)
    // saved as JPEG.
    EXPECT_EQ(ReadFile(Path("one/p1.jpg")),
              ControlResult(Path("in/p1.bmp"), [](TPictora& P) { P.AdjustColors(0, 30, 0); }, "jpg"));
    const struct {
        const char* Name;
        QStringList Way;
    } Ways[] = {
        {"threads", {"-j", "3"}},
        {"processes", {"-j", "3", "--isolate"}},
        {"alias", {"-j", "3", "--threads"}},
    };
    // Each parallel way runs three workers into its own folder and report, then is compared
    // against the one-at-a-time run.
    for (const auto& W : Ways) {
        SCOPED_TRACE(W.Name);
        const QString Name = W.Name;
        const TRun Three = RunPictora(Common + QStringList{"-d", Path(Name), "--report", Path(Name + ".jsonl")} + W.Way + Inputs);
        EXPECT_EQ(Three.Status, 1);
        // The whole standard error must be equal, so the messages come in input order.
        EXPECT_EQ(Three.Err, One.Err);  // the same messages, in input order
        EXPECT_EQ(FilesIn(Path(Name)), Files);
        for (const QString& F : Files)
            EXPECT_EQ(ReadFile(Path(Name + "/" + F)), ReadFile(Path("one/" + F))) << F.toStdString();
        // The reports agree but for the times.
        QList<QJsonObject> A = Records(Path("one.jsonl")), B = Records(Path(Name + ".jsonl"));
        ASSERT_EQ(A.size(), Inputs.size());
        ASSERT_EQ(B.size(), Inputs.size());
        // The time field is removed from both records and the output folder is rewritten; after
        // that, each record must match field for field.
        for (qsizetype i = 0; i < A.size(); ++i) {
            A[i].remove("ms");
            B[i].remove("ms");
            B[i]["output"] = B[i]["output"].toString().replace(Path(Name), Path("one"));
            EXPECT_EQ(A[i], B[i]) << i;
        }
    }
}

TEST_F(CliScale, ReportHasOneRecordPerInput)
{
    // Two 33 x 21 pictures, a broken BMP between them, and a file already at out/p1.bmp, so
    // --skip-existing skips p1.
    const QStringList Inputs = MakeInputs(2, 33, 21);
    WriteFile(Path("in/bad.bmp"), "BM broken");
    QDir(Dir.path()).mkpath("out");
    WriteFile(Path("out/p1.bmp"), "made before");
    const TRun R = RunPictora({"convert", Inputs[0], Path("in/bad.bmp"), Inputs[1], "-d", Path("out"),
                               "--skip-existing", "--report", Path("r.jsonl"), "--summary"});
    EXPECT_EQ(R.Status, 1);
    // --summary puts the counts in the last line of standard error; the run is short enough to
    // show 0:00.
    EXPECT_TRUE(R.Err.endsWith(QStringLiteral("pictora: 1 done, 1 failed, 1 skipped in 0:00\n"))) << R.Err.toStdString();
    const QList<QJsonObject> Rs = Records(Path("r.jsonl"));
    ASSERT_EQ(Rs.size(), 3);
    // Only the done record has width and height; the skipped one carries an error string like the
    // failed one, and the error is otherwise null.
    const struct {
        const char* Input;
        const char* Output;
        const char* Status;
        bool HasError;
        QJsonValue Width, Height;
    } Expected[] = {
        {"in/p0.jpg", "out/p0.jpg", "done", false, 33, 21},
        {"in/bad.bmp", "out/bad.bmp", "failed", true, QJsonValue(), QJsonValue()},
        {"in/p1.bmp", "out/p1.bmp", "skipped", true, QJsonValue(), QJsonValue()},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Rs[i]["input"].toString(), Path(Expected[i].Input));
        EXPECT_EQ(Rs[i]["output"].toString(), Path(Expected[i].Output));
        EXPECT_EQ(Rs[i]["status"].toString(), Expected[i].Status);
        EXPECT_EQ(Rs[i]["error"].isString(), Expected[i].HasError);
        EXPECT_TRUE(Rs[i]["error"].isString() || Rs[i]["error"].isNull());
        EXPECT_EQ(Rs[i]["width"], Expected[i].Width);
        EXPECT_EQ(Rs[i]["height"], Expected[i].Height);
        EXPECT_TRUE(Rs[i]["ms"].isDouble());
    }
    // The skipped output is left as it was.
    EXPECT_EQ(ReadFile(Path("out/p1.bmp")), "made before");
}

TEST_F(CliScale, ShardsAreDisjointAndCoverEveryInputInAnyOrder)
{
    QStringList Inputs = MakeInputs(12, 8, 8);
    QStringList Reversed = Inputs;
    std::reverse(Reversed.begin(), Reversed.end());
    // Each of the 3 shares is run on the inputs in order and reversed; equal shares in both orders
    // mean a file's share does not depend on its position.
    const int N = 3;
    std::vector<std::set<QString>> Shares[2];
    for (int Order = 0; Order < 2; ++Order)
        for (int K = 0; K < N; ++K) {
            const TRun R = RunPictora(QStringList{"info", "--json", "--shard", QStringLiteral("%1/%2").arg(K).arg(N)} +
                                      (Order ? Reversed : Inputs));
            ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
            std::set<QString> Share;
            for (const QString& Line : R.Out.split('\n', Qt::SkipEmptyParts))
                Share.insert(QJsonDocument::fromJson(Line.toUtf8()).object()["input"].toString());
            Shares[Order].push_back(Share);
        }
    EXPECT_EQ(Shares[0], Shares[1]);  // the order of the inputs does not matter
    std::set<QString> Union;
    size_t Sum = 0;
    for (const auto& Share : Shares[0]) {
        Union.insert(Share.begin(), Share.end());
        Sum += Share.size();
    }
    // The shares' sizes add up to 12 and their union is all 12 inputs, so no input is in two
    // shares.
    EXPECT_EQ(Sum, size_t(Inputs.size()));  // disjoint
    EXPECT_EQ(Union, std::set<QString>(Inputs.begin(), Inputs.end()));

    // Shares of one folder, written into one output folder by runs at once.
    std::vector<std::unique_ptr<QProcess>> Runs;
    // Three convert runs at once, each with two workers, on the same folder and output folder; 12
    // outputs show that no file was lost between the shares.
    for (int K = 0; K < N; ++K) {
        Runs.push_back(std::make_unique<QProcess>());
        Runs.back()->start(ProgramPath(), {"convert", Path("in"), "-d", Path("out"), "--format", "bmp", "--shard",
                                           QStringLiteral("%1/%2").arg(K).arg(N), "-j", "2"});
    }
    for (auto& P : Runs) {
        // Each run gets 60 seconds, so a hung run fails the test instead of blocking it.
        ASSERT_TRUE(P->waitForFinished(60000));
        EXPECT_EQ(P->exitCode(), 0) << P->readAllStandardError().toStdString();
    }
    EXPECT_EQ(FilesIn(Path("out")).size(), 12) << FilesIn(Path("out")).join(' ').toStdString();
}

TEST_F(CliScale, FoldersGiveTheirPicturesAndMirrorTheirPaths)
{
    // The tree holds a hidden picture, a non-picture and a temporary .part file, none of which may
    // become an output.
    QDir(Dir.path()).mkpath("photos/2020/june");
    MakeInput("photos/a.jpg", 20, 10);
    MakeInput("photos/2020/b.bmp", 12, 9, 2);
    MakeInput("photos/2020/june/c.JPG", 14, 8, 3);
    MakeInput("photos/.hidden.jpg", 10, 10, 4);
    WriteFile(Path("photos/notes.txt"), "not a picture");
    WriteFile(Path("photos/2020/.c.jpg.host.123.abcd0123.part"), "a write in progress");

    // Without -r only the pictures directly in photos are taken; hidden files, non-pictures and
    // subfolders are not.
    const TRun Flat = RunPictora({"effect", "gray", "photos", "-d", "flat"}, Dir.path());
    ASSERT_EQ(Flat.Status, 0) << Flat.Err.toStdString();
    EXPECT_EQ(FilesIn(Path("flat")), QStringList{"a.jpg"});
    EXPECT_FALSE(QFileInfo::exists(Path("flat/2020")));

    // With -r and a trailing slash the subfolders are mirrored under deep, and c.JPG, with its
    // upper-case extension, becomes c.bmp.
    const TRun Deep = RunPictora({"effect", "gray", "-r", "photos/", "-d", "deep", "--format", "bmp", "-q"}, Dir.path());
    ASSERT_EQ(Deep.Status, 0) << Deep.Err.toStdString();
    EXPECT_TRUE(Deep.Err.isEmpty()) << Deep.Err.toStdString();
    EXPECT_EQ(FilesIn(Path("deep")), QStringList{"a.bmp"});
    EXPECT_EQ(FilesIn(Path("deep/2020")), QStringList{"b.bmp"});
    EXPECT_EQ(FilesIn(Path("deep/2020/june")), QStringList{"c.bmp"});
    EXPECT_EQ(ReadFile(Path("deep/2020/june/c.bmp")),
              ControlResult(Path("photos/2020/june/c.JPG"), [](TPictora& P) { P.ToGray(); }, "bmp"));

    // Named, a file that is not a picture is reported.
    const TRun Named = RunPictora({"effect", "gray", "photos/notes.txt", "-d", "named"}, Dir.path());
    // notes.txt named on the command line is an error, unlike when a folder is walked.
    EXPECT_EQ(Named.Status, 1);
    EXPECT_TRUE(Named.Err.startsWith("pictora: photos/notes.txt: ")) << Named.Err.toStdString();
    // info takes folders too.
    const TRun Info = RunPictora({"info", "-r", "photos"}, Dir.path());
    ASSERT_EQ(Info.Status, 0) << Info.Err.toStdString();
    // photos/2020/b.bmp sorts before photos/a.jpg because '2' comes before 'a', and three size
    // lines mean the hidden file is not listed.
    EXPECT_TRUE(Info.Out.startsWith("photos/2020/b.bmp\n")) << Info.Out.toStdString();
    EXPECT_EQ(Info.Out.count("  size: "), 3);

    // An output folder inside the input folder is not walked: a second run
    // does not take the first one's results for inputs.
    for (int Run = 0; Run < 2; ++Run) {
        // Run twice: the second run would otherwise see the first run's photos/small/a.jpg as an
        // input.
        const TRun Inside = RunPictora({"convert", "-r", "photos", "-d", "photos/small"}, Dir.path());
        ASSERT_EQ(Inside.Status, 0) << Inside.Err.toStdString();
    }
    EXPECT_EQ(FilesIn(Path("photos/small")), QStringList{"a.jpg"});
    EXPECT_FALSE(QFileInfo::exists(Path("photos/small/small")));
}

TEST_F(CliScale, FilesFromStandardInputSeparatedByNul)
{
    QDir(Dir.path()).mkpath("in");
    MakeInput("in/with space.bmp", 10, 8, 1);
    MakeInput("in/line\nbreak.jpg", 11, 9, 2);
    // Each name ends with a NUL, so the space and the line break are part of the names.
    const QByteArray List = QByteArray("in/with space.bmp") + '\0' + "in/line\nbreak.jpg" + '\0';
    QProcess P;
    P.setWorkingDirectory(Dir.path());
    // "-" reads the list from standard input, and -0 splits it at NUL bytes.
    P.start(ProgramPath(), {"convert", "--files-from", "-", "-0", "-d", "out", "--format", "png"});
    ASSERT_TRUE(P.waitForStarted());
    P.write(List);
    // Closing the write channel ends the input, so the program sees the end of the list.
    P.closeWriteChannel();
    ASSERT_TRUE(P.waitForFinished(60000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    // The names come sorted: "line\nbreak.png" before "with space.png".
    EXPECT_EQ(FilesIn(Path("out")), (QStringList{"line\nbreak.png", "with space.png"}));
    // A lambda that does nothing makes ControlResult a plain conversion to PNG.
    EXPECT_EQ(ReadFile(Path("out/with space.png")), ControlResult(Path("in/with space.bmp"), [](TPictora&) {}, "png"));
}

TEST_F(CliScale, InfoJsonGivesOneObjectPerInput)
{
    // The JPEG carries two comments, one holding a line break, which the JSON keeps inside one
    // string.
    WriteFile(Path("p.jpg"), MakeJPEG(PatternImage(64, 48), {false, true, {"Made here", "line\nbreak"}}));
    MakeInput("s.bmp", 33, 22);
    const TRun R = RunPictora({"info", "--json", "p.jpg", "missing.png", "s.bmp"}, Dir.path());
    // missing.png fails with status 1 and a message, yet its object is still written, with the
    // input and an error.
    EXPECT_EQ(R.Status, 1);
    EXPECT_TRUE(R.Err.startsWith("pictora: missing.png: ")) << R.Err.toStdString();
    const QStringList Lines = R.Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 3) << R.Out.toStdString();
    QList<QJsonObject> Objects;
    for (const QString& Line : Lines)
        Objects << QJsonDocument::fromJson(Line.toUtf8()).object();
    EXPECT_EQ(Objects[0], (QJsonObject{{"input", "p.jpg"},
                                       {"format", "JPEG"},
                                       {"width", 64},
                                       {"height", 48},
                                       {"components", 3},
                                       {"colour_space", "YCbCr"},
                                       {"progressive", true},
                                       {"arithmetic", false},
                                       {"orientation", QJsonValue()},
                                       {"profile", QJsonValue()},
                                       {"comments", QJsonArray{"Made here", "line\nbreak"}}}));
    EXPECT_EQ(Objects[1]["input"].toString(), "missing.png");
    EXPECT_TRUE(Objects[1]["error"].isString());
    // The BMP object has only input, format, width and height; the JPEG-only fields are absent.
    EXPECT_EQ(Objects[2], (QJsonObject{{"input", "s.bmp"}, {"format", "BMP"}, {"width", 33}, {"height", 22}}));
}

// The process id in a temporary name ".NAME.HOST.PID.RANDOM.part".
pid_t WriterOf(const QString& TempName)
{
    // ".c.jpg.host.123.abcd0123.part" splits into "", "c", "jpg", "host", "123", "abcd0123",
    // "part"; counting from the end finds 123 even when the name holds dots. Fewer than five
    // parts, or a part that is no number, gives 0.
    const QStringList Parts = TempName.split('.');
    return Parts.size() >= 5 ? pid_t(Parts[Parts.size() - 3].toInt()) : 0;
}

// Waits until Folder holds a temporary file; returns its name.
QString WaitForTemporary(QProcess& P, const QString& Folder)
{
    QElapsedTimer Clock;
    Clock.start();
    // Polls every 300 microseconds while the process runs, for up to 60 s; returns empty once the
    // process has ended or the time is up.
    while (P.state() == QProcess::Running && Clock.elapsed() < 60000) {
        for (const QString& F : FilesIn(Folder))
            if (F.startsWith('.') && F.endsWith(".part"))
                return F;
        QThread::usleep(300);
    }
    return {};
}

TEST_F(CliScale, AKilledWorkerLeavesNoPartialFileAndARerunCompletes)
{
    // Pictures large enough that each write takes a while.
    const QStringList Inputs = MakeInputs(6, 1600, 1200);
    const QStringList Args{"convert", Path("in"), "-d", Path("out"), "--format", "jpg", "-j", "2", "--isolate",
                           "--skip-existing", "--quiet"};
    QProcess P;
    P.start(ProgramPath(), Args);
    ASSERT_TRUE(P.waitForStarted());
    // The output folder is made here too, so it can be polled before the batch creates it.
    QDir(Dir.path()).mkpath("out");
    const QString Temp = WaitForTemporary(P, Path("out"));
    if (Temp.isEmpty())
        GTEST_SKIP() << "the batch finished before a worker could be stopped";
    // The temporary name carries the writer's process id, which must be a worker's, not the
    // batch's.
    const pid_t Worker = WriterOf(Temp);
    ASSERT_GT(Worker, 0) << Temp.toStdString();
    ASSERT_NE(Worker, pid_t(P.processId()));  // a worker writes, not the batch
    ::kill(Worker, SIGKILL);
    // 120 s are allowed, since the batch must still finish the remaining files after the kill.
    ASSERT_TRUE(P.waitForFinished(120000));
    // The worker may have been between two files when the signal came (its
    // picture renamed, the next not begun): then nothing failed. Otherwise
    // the one file it worked on failed, and only that one.
    const QString Err = QString::fromUtf8(P.readAllStandardError());
    const bool Failed = Err.contains("worker process was killed by signal 9");
    EXPECT_EQ(P.exitCode(), Failed ? 1 : 0) << Err.toStdString();
    EXPECT_EQ(Err.count('\n'), Failed ? 1 : 0) << Err.toStdString();
    for (const QString& F : FilesIn(Path("out")))
        EXPECT_FALSE(F.startsWith('.')) << F.toStdString();
    const qsizetype Written = FilesIn(Path("out")).size();
    // At least five outputs, and six when the kill fell between files.
    EXPECT_GE(Written, Failed ? 5 : 6);

    const TRun Rerun = RunPictora(Args + QStringList{"--summary"});
    ASSERT_EQ(Rerun.Status, 0) << Rerun.Err.toStdString();
    // The rerun converts only what is missing: with five outputs it reports 1 done, 0 failed, 5
    // skipped.
    EXPECT_TRUE(Rerun.Err.startsWith(QStringLiteral("pictora: %1 done, 0 failed, %2 skipped").arg(6 - Written).arg(Written)))
        << Rerun.Err.toStdString();
    ASSERT_EQ(FilesIn(Path("out")).size(), 6);
    // Every output, including those from the killed run, equals a plain conversion.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ReadFile(Path(QStringLiteral("out/p%1.jpg").arg(i))),
                  ControlResult(Inputs[i], [](TPictora&) {}, "jpg"))
            << i;

    // Stopping the batch itself stops its workers, and theirs go too; with
    // threads, every thread's temporary goes.
    for (const QString& Way : {QStringLiteral("--isolate"), QStringLiteral("--quiet")}) {
        const QString Out = Path("out-" + Way.mid(2));
        QProcess Stopped;
        Stopped.start(ProgramPath(), {"convert", Path("in"), "-d", Out, "--format", "jpg", "-j", "2", Way});
        ASSERT_TRUE(Stopped.waitForStarted());
        QDir(Dir.path()).mkpath(Out);
        // If the batch ends before a temporary appears, that way is not checked.
        if (WaitForTemporary(Stopped, Out).isEmpty())
            continue;
        ::kill(pid_t(Stopped.processId()), SIGTERM);
        ASSERT_TRUE(Stopped.waitForFinished(60000));
        for (const QString& F : FilesIn(Out))
            EXPECT_FALSE(F.startsWith('.')) << F.toStdString();
    }
}

TEST_F(CliScale, QualityOfJPEGOutputs)
{
    const QString In = MakeInput("in.bmp", 64, 48);
    // Run converts In into one output with the extra options and returns that output's bytes.
    auto Run = [&](const QStringList& Extra, const QString& Out) {
        const TRun R = RunPictora(QStringList{"convert", In, "-o", Path(Out)} + Extra);
        EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
        return ReadFile(Path(Out));
    };
    const QByteArray Default = Run({}, "default.jpg");
    EXPECT_EQ(Default, ControlResult(In, [](TPictora&) {}, "jpg"));  // TJPEGBitmap's own bytes
    // --quality 85 gives the same bytes as no option, so 85 is the default.
    EXPECT_EQ(Run({"--quality", "85"}, "q85.jpg"), Default);
    const QByteArray Low = Run({"--quality", "20"}, "q20.jpg");
    const QByteArray High = Run({"--quality", "100"}, "q100.jpg");
    EXPECT_LT(Low.size(), Default.size());
    EXPECT_GT(High.size(), Default.size());
    const auto B = BitmapOf(QImage(In));
    TMemoryStream S;
    // SaveJPEG on the same bitmap at quality 20 must give the bytes of the --quality 20 run.
    SaveJPEG(*B, S, 20);
    EXPECT_EQ(Low, StreamBytes(S));
    // Not JPEG: unchanged by the quality.
    EXPECT_EQ(Run({"--quality", "20"}, "q.bmp"), ReadFile(In));
}

// A real JPEG whose frame header claims Width x Height pixels.
QByteArray JPEGDeclaring(int Width, int Height)
{
    // After the FF C0 marker come a 2-byte length and a 1-byte precision, then height and width as
    // big-endian 16-bit numbers, which are overwritten; the scan data still holds 16 x 16 pixels.
    // The EXPECT fails the test if no such frame marker is found.
    QByteArray J = MakeJPEG(PatternImage(16, 16), {});
    const qsizetype Sof = J.indexOf("\xFF\xC0");
    EXPECT_GT(Sof, 0);
    J[Sof + 5] = char(Height >> 8);
    J[Sof + 6] = char(Height & 0xFF);
    J[Sof + 7] = char(Width >> 8);
    J[Sof + 8] = char(Width & 0xFF);
    return J;
}

QByteArray BMPDeclaring(int32_t Width, int32_t Height)
{
    // A 14-byte file header plus a 40-byte info header, little-endian: file size 54 + 64 at 2,
    // pixel offset 54 at 10, info size 40 at 14, width at 18, height at 22, one plane at 26 and 24
    // bits per pixel at 28. Only 64 pixel bytes follow, far fewer than declared.
    QByteArray H(54, '\0');
    auto Put = [&](int At, uint32_t V) {
        for (int i = 0; i < 4; ++i)
            H[At + i] = char(V >> (8 * i));
    };
    H[0] = 'B';
    H[1] = 'M';
    Put(2, 54 + 64);
    Put(10, 54);
    Put(14, 40);
    Put(18, uint32_t(Width));
    Put(22, uint32_t(Height));
    H[26] = 1;
    H[28] = 24;
    return H + QByteArray(64, '\x40');
}

TEST_F(CliScale, MegapixelLimitRefusesFromTheHeaderBeforeDecoding)
{
    // Below the 1 GiB bitmap limit, so only the header check stops them
    // before the decoder allocates their pixels.
    WriteFile(Path("big.jpg"), JPEGDeclaring(15000, 15000));
    // 15000 x 15000 is 225 megapixels, over the 200 limit; big.bmp declares a negative height,
    // reported as 15000; bomb.bmp declares 3600 megapixels.
    WriteFile(Path("big.jpeg"), JPEGDeclaring(15000, 15000));
    WriteFile(Path("big.bmp"), BMPDeclaring(15000, -15000));
    WriteFile(Path("bomb.bmp"), BMPDeclaring(60000, 60000));
    const QString Ok = MakeInput("ok.jpg", 30, 20);
    QElapsedTimer Clock;
    Clock.start();
    const TRun R = RunPictora({"convert", "big.jpg", "big.jpeg", "big.bmp", "bomb.bmp", "ok.jpg", "-d", "out",
                               "--format", "bmp", "-j", "1", "-q"},
                              Dir.path());
    EXPECT_LT(Clock.elapsed(), 20000);
    EXPECT_EQ(R.Status, 1);
    const QStringList Lines = R.Err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 4) << R.Err.toStdString();
    // The four refusals come in input order, and ok.jpg alone is converted.
    const char* Sizes[] = {"15000 x 15000", "15000 x 15000", "15000 x 15000", "60000 x 60000"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Lines[i].contains(QStringLiteral("declares %1 pixels").arg(Sizes[i]))) << Lines[i].toStdString();
        EXPECT_TRUE(Lines[i].contains("more than the limit of 200 megapixels")) << Lines[i].toStdString();
    }
    EXPECT_EQ(FilesIn(Path("out")), QStringList{"ok.bmp"});
    // The limit is the user's: 2000 x 1000 (2 megapixels) passes 2 and not 1.
    WriteFile(Path("two.jpg"), JPEGDeclaring(2000, 1000));
    // With a limit of 1, two.jpg is refused; with a limit of 2 no megapixel message appears, so a
    // picture exactly at the limit passes.
    EXPECT_TRUE(RunPictora({"convert", "two.jpg", "-o", "t.bmp", "--max-megapixels", "1"}, Dir.path())
                    .Err.contains("declares 2000 x 1000 pixels (2.0 megapixels), more than the limit of 1 megapixels"));
    EXPECT_FALSE(RunPictora({"convert", "two.jpg", "-o", "t.bmp", "--max-megapixels", "2"}, Dir.path())
                     .Err.contains("megapixels"));
}

}  // namespace
