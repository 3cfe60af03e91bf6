// What an adversarial user tries: a report or graph named like an input,
// names that are not UTF-8, FIFOs, too many scans, a process limit, a full
// disk, library messages and the temporaries of killed runs. One table: each row prepares its folder, runs
// the real program and checks that nothing was lost and nothing hung.
#include "CliTestUtil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pictora;
using namespace clitest;

namespace {

const QByteArray Cafe = "caf\xe9";  // Latin-1 bytes: not UTF-8

// Bytes in and out of files whose names Qt cannot spell.
void WriteBytesFile(const QByteArray& Name, const QByteArray& Data)
{
    std::FILE* F = std::fopen(Name.constData(), "wb");
    ASSERT_NE(F, nullptr) << Name.constData();
    ASSERT_EQ(std::fwrite(Data.constData(), 1, size_t(Data.size()), F), size_t(Data.size()));
    std::fclose(F);
}

std::vector<QByteArray> Entries(const QByteArray& Folder)
{
    std::vector<QByteArray> Names;
    if (DIR* D = ::opendir(Folder.constData())) {
        while (const dirent* E = ::readdir(D))
            if (E->d_name[0] != '.' || (E->d_name[1] != '\0' && std::strcmp(E->d_name, "..") != 0))
                Names.emplace_back(E->d_name);
        ::closedir(D);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

// A shell script run in Dir with $P the program: the only way to hand it
// argument bytes that are not UTF-8.
TRun RunShell(const QString& Dir, const QString& Script, int TimeoutMs = 120000)
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    Env.insert("P", ProgramPath());
    P.setProcessEnvironment(Env);
    P.setWorkingDirectory(Dir);
    P.start("/bin/sh", {"-c", Script});
    TRun R;
    if (!P.waitForFinished(TimeoutMs)) {
        P.kill();
        P.waitForFinished();
        R.Crashed = true;
        return R;
    }
    R.Status = P.exitCode();
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

// The host part of temporary names: the host name without dots or slashes.
QString HostTag()
{
    char Buffer[256] = {};
    ::gethostname(Buffer, sizeof Buffer - 1);
    QString Tag = QString::fromLatin1(Buffer).left(32);
    for (QChar& C : Tag)
        if (C == u'/' || C == u'.' || C.unicode() < 0x20 || C.unicode() >= 0x7F)
            C = u'_';
    return Tag;
}

// The id of a process that has ended.
long long EndedPid()
{
    const pid_t Pid = ::fork();
    if (Pid == 0)
        ::_exit(0);
    ::waitpid(Pid, nullptr, 0);
    return Pid;
}

class CliRobust;

struct TRobustCase {
    const char* Name;
    int Defect;  // the fault it guards against, for the reader
    std::function<void(CliRobust&)> Run;
};

void PrintTo(const TRobustCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CliRobust : public TCliTest, public ::testing::WithParamInterface<TRobustCase> {
public:
    using TCliTest::Dir;
    using TCliTest::MakeInput;
    using TCliTest::Path;
    // The folder's bytes, with Name (Qt's spelling) below it.
    QByteArray Bytes(const QString& Name) const { return QFile::encodeName(Dir.path()) + '/' + QFile::encodeName(Name); }
    // Qt cannot spell, and so cannot remove, the names made here.
    void TearDown() override { QProcess::execute("rm", {"-rf", Dir.path()}); }
    QByteArray Record(const QString& Report, int Line) const
    {
        const QList<QByteArray> Lines = ReadFile(Path(Report)).split('\n');
        return Line < Lines.size() ? Lines[Line] : QByteArray();
    }
};

// Defect 1: the report and the graph go through the input guard and appear whole.
void ReportNamedAsTheInput(CliRobust& T)
{
    const QString In = T.MakeInput("a.jpg");
    const QByteArray Before = ReadFile(In);
    const TRun R = RunPictora({"convert", "a.jpg", "-d", "out", "--report", "a.jpg"}, T.Dir.path());
    EXPECT_EQ(R.Status, 2) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains("will not overwrite the input file a.jpg (report a.jpg)")) << R.Err.toStdString();
    EXPECT_EQ(ReadFile(In), Before);
    EXPECT_EQ(FilesIn(T.Dir.path()), QStringList{"a.jpg"});
}

void ReportNamedLikeAPictureInTheFolder(CliRobust& T)
{
    QDir(T.Dir.path()).mkdir("in");
    T.MakeInput("in/a.jpg");
    // Twice: the second run must not take the first one's report for a picture.
    for (int Run = 0; Run < 2; ++Run) {
        const TRun R = RunPictora({"convert", "-r", "in", "-d", "out", "--report", "in/r.jpg", "-q"}, T.Dir.path());
        EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
        EXPECT_EQ(ReadFile(T.Path("in/r.jpg")).count('\n'), 1);
        EXPECT_EQ(FilesIn(T.Path("in")), (QStringList{"a.jpg", "r.jpg"}));
    }
}

void ReportFolderIsMade(CliRobust& T)
{
    T.MakeInput("a.jpg");
    const TRun R = RunPictora({"convert", "a.jpg", "-d", "out", "--report", "reports/day/r.jsonl", "-q"}, T.Dir.path());
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_TRUE(T.Record("reports/day/r.jsonl", 0).contains("\"status\":\"done\""));
    EXPECT_EQ(FilesIn(T.Path("reports/day")), QStringList{"r.jsonl"});
}

void GraphNamedAsTheInput(CliRobust& T)
{
    const QString In = T.MakeInput("a.png.bmp");
    QFile::rename(In, T.Path("a.png"));
    const QByteArray Before = ReadFile(T.Path("a.png"));
    const TRun R = RunPictora({"histogram", "brightness", "a.png", "--png", "a.png"}, T.Dir.path());
    EXPECT_EQ(R.Status, 1);
    EXPECT_TRUE(R.Err.contains("will not overwrite the input file")) << R.Err.toStdString();
    EXPECT_EQ(ReadFile(T.Path("a.png")), Before);
}

// Defect 2: a name that is not UTF-8 is a name like any other.
void NonUTF8NamesInAFolder(CliRobust& T)
{
    QDir(T.Dir.path()).mkdir("in");
    T.MakeInput("in/a.jpg");
    WriteBytesFile(T.Bytes("in/") + Cafe + ".jpg", ReadFile(T.Path("in/a.jpg")));
    const TRun R = RunPictora({"convert", "-r", "in", "-d", "out", "--report", "r.jsonl", "--summary", "-q"}, T.Dir.path());
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains("2 done, 0 failed")) << R.Err.toStdString();
    EXPECT_EQ(Entries(T.Bytes("out")), (std::vector<QByteArray>{"a.jpg", Cafe + ".jpg"}));
    // The name's bytes as escapes that give them back (Python's surrogateescape).
    EXPECT_TRUE(T.Record("r.jsonl", 1).contains("\"input\":\"in/caf\\udce9.jpg\"")) << T.Record("r.jsonl", 1).constData();
    EXPECT_TRUE(QJsonDocument::fromJson(T.Record("r.jsonl", 1)).isObject());

    const TRun Info = RunPictora({"info", "-r", "in"}, T.Dir.path());
    EXPECT_EQ(Info.Status, 0) << Info.Err.toStdString();
    EXPECT_EQ(Info.Out.count("size: 37 x 23 pixels"), 2);
    // Both shares together hold both files.
    int Listed = 0;
    for (const char* Share : {"0/2", "1/2"})
        Listed += RunPictora({"info", "-r", "in", "--shard", Share}, T.Dir.path()).Out.count("size:");
    EXPECT_EQ(Listed, 2);
}

void NonUTF8NamesOnTheCommandLineAndInALists(CliRobust& T)
{
    T.MakeInput("x.jpg");
    WriteBytesFile(T.Bytes("") + Cafe + ".jpg", ReadFile(T.Path("x.jpg")));
    const TRun Named = RunShell(T.Dir.path(), "\"$P\" convert \"$(printf 'caf\\351.jpg')\" -o \"$(printf 'n\\351.bmp')\"");
    EXPECT_EQ(Named.Status, 0) << Named.Err.toStdString();
    const auto Top = Entries(T.Bytes(""));
    EXPECT_NE(std::find(Top.begin(), Top.end(), QByteArray("n\xe9.bmp")), Top.end());
    const TRun Listed = RunShell(T.Dir.path(), "printf 'caf\\351.jpg\\0' | \"$P\" convert --files-from - -0 -d out -q");
    EXPECT_EQ(Listed.Status, 0) << Listed.Err.toStdString();
    EXPECT_EQ(Entries(T.Bytes("out")), std::vector<QByteArray>{Cafe + ".jpg"});
    // A message gives the name's own bytes.
    const TRun Missing = RunShell(T.Dir.path(), "\"$P\" info \"$(printf 'gon\\351.jpg')\" 2>&1 | od -An -c | tr -d ' \\n'");
    EXPECT_TRUE(Missing.Out.contains("pictora:gon351.jpg:Can'topengon351.jpg:")) << Missing.Out.toStdString();
}

// Defect 4: a FIFO is refused at once by every command.
void FIFOsAreRefused(CliRobust& T)
{
    ASSERT_EQ(::mkfifo(T.Bytes("f.jpg").constData(), 0600), 0);
    const QList<QStringList> Lines{{"convert", "f.jpg", "-d", "o"},
                                   {"info", "f.jpg"},
                                   {"histogram", "brightness", "f.jpg"},
                                   {"convert", "f.jpg", "-d", "o", "-j", "2"}};
    for (const QStringList& Args : Lines) {
        SCOPED_TRACE(Args.join(' ').toStdString());
        const TRun R = RunPictora(Args, T.Dir.path());
        EXPECT_FALSE(R.Crashed) << "it hung";
        EXPECT_EQ(R.Status, 1);
        EXPECT_TRUE(R.Err.contains("pictora: f.jpg: not a regular file")) << R.Err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(T.Path("o")));
}

// Defect 7: under a process limit fewer threads and workers do the work.
void ProcessLimit(CliRobust& T)
{
    const QString Prlimit = QStandardPaths::findExecutable("prlimit");
    const QString Setpriv = QStandardPaths::findExecutable("setpriv");
    if (::geteuid() != 0 || Prlimit.isEmpty() || Setpriv.isEmpty())
        GTEST_SKIP() << "needs root, prlimit and setpriv to run as nobody under a process limit";
    // nobody must reach the folder and the program.
    ::chmod(QFile::encodeName(T.Dir.path()).constData(), 0777);
    QDir(T.Dir.path()).mkdir("in");
    for (int i = 0; i < 4; ++i)
        T.MakeInput(QStringLiteral("in/p%1.jpg").arg(i), 64, 48, uint32_t(i + 1));
    QProcess Probe;
    Probe.start(Setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "test", "-x", ProgramPath()});
    Probe.waitForFinished();
    if (Probe.exitCode() != 0)
        GTEST_SKIP() << "nobody cannot run " << ProgramPath().toStdString();
    for (const char* Limit : {"1", "2", "4"}) {
        SCOPED_TRACE(Limit);
        QDir(T.Path("o")).removeRecursively();
        // LeakSanitizer's exit check runs in a thread of its own, which the
        // limit forbids, so a sanitizer build checks leaks everywhere but here.
        const TRun R = RunShell(T.Dir.path(), QStringLiteral("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                                             "exec %1 --nproc=%2 %3 --reuid=65534 --regid=65534 --clear-groups "
                                                             "\"$P\" convert in -d o -j 2 --summary -q")
                                                  .arg(Prlimit, Limit, Setpriv));
        EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
        EXPECT_FALSE(R.Err.contains("terminate called")) << R.Err.toStdString();
        EXPECT_TRUE(R.Err.contains("4 done, 0 failed")) << R.Err.toStdString();
        EXPECT_EQ(FilesIn(T.Path("o")).size(), 4);
    }
}

// Defect 8: write errors name the output and give the system's reason.
void WriteErrorsNameTheOutput(CliRobust& T)
{
    T.MakeInput("big.jpg", 400, 300);
    WriteFile(T.Path("file"), "not a folder");
    const TRun Folder = RunPictora({"convert", "big.jpg", "-d", "file/out"}, T.Dir.path());
    EXPECT_EQ(Folder.Status, 1);
    EXPECT_TRUE(Folder.Err.contains("cannot make the folder file/out: Not a directory")) << Folder.Err.toStdString();

    // A full disk: a small file system of its own, where the test may mount one.
    const QString Full = T.Path("full");
    QDir(T.Dir.path()).mkdir("full");
    const QString Mount = QStringLiteral("mount -t tmpfs -o size=64k tmpfs full && ");
    const QString Probe = RunShell(T.Dir.path(), "unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs full && echo yes'").Out;
    if (!Probe.contains("yes"))
        GTEST_SKIP() << "cannot mount a small file system here (needs root or user namespaces)";
    for (const char* Ext : {"bmp", "png", "ppm", "jpg"}) {
        SCOPED_TRACE(Ext);
        const TRun R = RunShell(T.Dir.path(), "unshare -m sh -c '" + Mount +
                                                  QStringLiteral("\"$P\" convert big.jpg -o full/big.%1 --quality 100; "
                                                                 "echo status $?; ls -A full'")
                                                      .arg(Ext));
        EXPECT_TRUE(R.Out.startsWith("status 1\n")) << R.Out.toStdString() << R.Err.toStdString();
        EXPECT_TRUE(R.Err.contains(QStringLiteral("full/big.%1: No space left on device").arg(Ext))) << R.Err.toStdString();
        EXPECT_FALSE(R.Err.contains(".part")) << R.Err.toStdString();
        EXPECT_EQ(R.Out.count('\n'), 1) << "something was left: " << R.Out.toStdString();
    }
    const TRun Graph = RunShell(T.Dir.path(), "unshare -m sh -c '" + Mount +
                                                  "\"$P\" histogram brightness big.jpg --png full/g.ppm --size 4000x3000'");
    EXPECT_EQ(Graph.Status, 1);
    EXPECT_TRUE(Graph.Err.contains("full/g.ppm: No space left on device")) << Graph.Err.toStdString();
}

// Defect 10: a run removes what killed runs of this host left behind.
void StaleTemporariesAreRemoved(CliRobust& T)
{
    T.MakeInput("a.jpg");
    QDir(T.Dir.path()).mkdir("out");
    const QString Dead = QStringLiteral(".a.jpg.%1.%2.0badcafe.part").arg(HostTag()).arg(EndedPid());
    const QString Alive = QStringLiteral(".a.jpg.%1.%2.0badcafe.part").arg(HostTag()).arg(::getpid());
    const QString Elsewhere = QStringLiteral(".a.jpg.otherhost.%1.0badcafe.part").arg(EndedPid());
    for (const QString& Name : {Dead, Alive, Elsewhere})
        WriteFile(T.Path("out/" + Name), "partial");
    const TRun R = RunPictora({"convert", "a.jpg", "-d", "out", "-q"}, T.Dir.path());
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    QStringList Expected{Alive, Elsewhere, "a.jpg"};
    Expected.sort();
    EXPECT_EQ(FilesIn(T.Path("out")), Expected);
}

// Defect 9: what libpng prints belongs to its file, in input order.
void LibraryMessagesAreTheFilesWarnings(CliRobust& T)
{
    QImage Image = PatternImage(40, 30);
    ASSERT_TRUE(Image.save(T.Path("good.png")));
    QByteArray Damaged = ReadFile(T.Path("good.png"));
    const qsizetype Data = Damaged.indexOf("IDAT");
    ASSERT_GT(Data, 0);
    Damaged[Data + 10] = char(Damaged[Data + 10] ^ 0xFF);
    WriteFile(T.Path("bad.png"), Damaged);
    WriteFile(T.Path("short.png"), ReadFile(T.Path("good.png")).left(Data + 20));
    const TRun R = RunPictora({"convert", "bad.png", "short.png", "good.png", "-d", "out", "-j", "2", "-q",
                               "--report", "r.jsonl"},
                              T.Dir.path());
    EXPECT_EQ(R.Status, 1);
    const QStringList Lines = R.Err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 4) << R.Err.toStdString();
    EXPECT_TRUE(Lines[0].startsWith("pictora: bad.png: warning: libpng error: ")) << R.Err.toStdString();
    EXPECT_TRUE(Lines[1].startsWith("pictora: bad.png: ")) << R.Err.toStdString();
    EXPECT_TRUE(Lines[2].startsWith("pictora: short.png: warning: libpng error: ")) << R.Err.toStdString();
    EXPECT_TRUE(Lines[3].startsWith("pictora: short.png: ")) << R.Err.toStdString();
    EXPECT_TRUE(T.Record("r.jsonl", 0).contains("\"warnings\":[\"libpng error: ")) << T.Record("r.jsonl", 0).constData();
}

// Defect 5: a JPEG over the scan cap is refused from its markers, before the
// decoder works through the scans.
void TooManyScansRefusedBeforeDecoding(CliRobust& T)
{
    TJPEGOptions Progressive;
    Progressive.Progressive = true;
    const QByteArray File = MakeJPEG(PatternImage(64, 48), Progressive);
    WriteFile(T.Path("many.jpg"), WithScans(File, 501));
    WriteFile(T.Path("cap.jpg"), WithScans(File, 500));
    const TRun R = RunPictora({"convert", "many.jpg", "cap.jpg", "-d", "out", "-q"}, T.Dir.path());
    EXPECT_EQ(R.Status, 1);
    EXPECT_TRUE(R.Err.contains("pictora: many.jpg: JPEG image has too many scans (more than 500)")) << R.Err.toStdString();
    // At the cap it loads (its repeated scans are warned about).
    EXPECT_FALSE(R.Err.contains("cap.jpg: JPEG image has too many scans")) << R.Err.toStdString();
    EXPECT_EQ(FilesIn(T.Path("out")), QStringList{"cap.jpg"});
}

const TRobustCase Cases[] = {
    {"ReportNamedAsTheInput", 1, ReportNamedAsTheInput},
    {"ReportNamedLikeAPictureInTheFolder", 1, ReportNamedLikeAPictureInTheFolder},
    {"ReportFolderIsMade", 1, ReportFolderIsMade},
    {"GraphNamedAsTheInput", 1, GraphNamedAsTheInput},
    {"NonUTF8NamesInAFolder", 2, NonUTF8NamesInAFolder},
    {"NonUTF8NamesOnTheCommandLineAndInALists", 2, NonUTF8NamesOnTheCommandLineAndInALists},
    {"FIFOsAreRefused", 4, FIFOsAreRefused},
    {"TooManyScansRefusedBeforeDecoding", 5, TooManyScansRefusedBeforeDecoding},
    {"ProcessLimit", 7, ProcessLimit},
    {"WriteErrorsNameTheOutput", 8, WriteErrorsNameTheOutput},
    {"LibraryMessagesAreTheFilesWarnings", 9, LibraryMessagesAreTheFilesWarnings},
    {"StaleTemporariesAreRemoved", 10, StaleTemporariesAreRemoved},
};

TEST_P(CliRobust, NothingLostNothingHangs)
{
    GetParam().Run(*this);
}

INSTANTIATE_TEST_SUITE_P(Defects, CliRobust, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TRobustCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
