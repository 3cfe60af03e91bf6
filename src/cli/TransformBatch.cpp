#include "cli/TransformBatch.h"

#include "cli/Batch.h"
#include "cli/FileJob.h"
#include "cli/InputList.h"
#include "cli/JsonLine.h"
#include "platform/NameBytes.h"
#include "cli/OutputFiles.h"
#include "cli/ThreadJobs.h"
#include "cli/Workers.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include <sched.h>

namespace pictora::cli {

int DefaultJobs()
{
    cpu_set_t Set;
    if (::sched_getaffinity(0, sizeof Set, &Set) == 0 && CPU_COUNT(&Set) > 0)
        return CPU_COUNT(&Set);
    return std::max(1, QThread::idealThreadCount());
}

namespace {

QStringList PathsOf(const std::vector<TInputFile>& Inputs)
{
    QStringList Paths;
    for (const TInputFile& Input : Inputs)
        Paths << Input.Path;
    return Paths;
}

// Runs one file at a time in this process: the -j 1 batch.
class TInProcess {
public:
    explicit TInProcess(const TCliOptions& O) : FOptions(O) {}
    bool HasRoom() const { return !FResult; }
    int Busy() const { return FResult ? 1 : 0; }
    void Start(int Index, const QString& Input, const QString& Output)
    {
        FResult = TransformFile(FOptions, Input, Output);
        FResult->Index = Index;
    }
    TFileResult Wait()
    {
        TFileResult R = *FResult;
        FResult.reset();
        return R;
    }

private:
    const TCliOptions& FOptions;
    std::optional<TFileResult> FResult;
};

// The JSON Lines report, one record per input in input order, written to a
// temporary file beside it (each record as it comes) and put in place when
// the run ends, or when a signal stops it, so that a stopped run keeps the
// records of what it did and the file is never half a record. Its folder is
// made when missing; it must not be an input.
class TReport {
public:
    TReport(const QString& FileName, const TInputGuard& Guard)
    {
        if (FileName.isEmpty())
            return;
        try {
            Guard.Check(FileName);
        } catch (const Exception& E) {
            throw Exception(QString(E.Message()).replace(QStringLiteral("(output "), QStringLiteral("(report ")));
        }
        MakeFolders(QFileInfo(FileName).path());
        FFile = std::make_unique<TAtomicFile>(FileName);
        FFile->KeepOnSignal();
    }
    void Add(const QJsonObject& Record)
    {
        if (!FFile || !FError.isEmpty())
            return;
        const QByteArray Line = JsonLine(Record);
        try {
            FFile->Write(Line.constData(), Line.size());
        } catch (const Exception& E) {
            FError = E.Message();
        }
    }
    // Puts the report in place; the reason when it could not be written.
    QString Finish()
    {
        if (FFile && FError.isEmpty()) {
            try {
                FFile->Commit();
            } catch (const Exception& E) {
                FError = E.Message();
            }
        }
        return FError;
    }
    // The absolute name outputs must not take; empty without a report.
    QString Key() const { return FFile ? QFileInfo(FFile->Target()).absoluteFilePath() : QString(); }

private:
    std::unique_ptr<TAtomicFile> FFile;
    QString FError;
};

class TTransformBatch {
public:
    TTransformBatch(const TCliOptions& O, std::vector<TInputFile> Inputs, const std::vector<TInputFile>& AllInputs,
                    std::ostream& Errors, bool Progress)
        : FOptions(O), FInputs(std::move(Inputs)), FGuard(PathsOf(AllInputs)), FErrors(Errors),
          FBar(int(FInputs.size()), Errors, Progress && !O.Quiet), FSummary(!O.Quiet || O.Summary),
          FReport(O.ReportFile, FGuard)
    {
    }

    // Removes what killed runs of this host left in the output folders (and
    // the report's): temporaries of processes that no longer exist.
    void RemoveStaleTemporaries() const;
    // A note between the file messages (a worker that could not start).
    void Note(const QString& Text)
    {
        FBar.Clear();
        FErrors << "pictora: " << Shown(Text) << std::endl;
    }

    template <class TExecutor>
    int Run(TExecutor& Exec, int Window);

private:
    QString OutputOf(int i) const
    {
        return FOptions.Output.isEmpty() ? MirroredOutputPath(FInputs[size_t(i)].Relative, FOptions.Folder, FOptions.Format)
                                         : FOptions.Output;
    }
    std::optional<TFileResult> Precheck(int i, const QString& Output, const QString& Key) const;
    void Tell(const TFileResult& R);

    const TCliOptions& FOptions;
    std::vector<TInputFile> FInputs;
    TInputGuard FGuard;
    std::ostream& FErrors;
    TProgressBar FBar;
    bool FSummary;
    TReport FReport;
    // Absolute output names written so far, and by which input: two inputs of
    // the same name from different folders must not overwrite each other.
    std::map<QString, QString> FWritten;
    int FDone = 0, FFailed = 0, FSkipped = 0;
};

// The checks that need no picture, in the order a one-at-a-time batch makes
// them. A result when the file goes no further.
std::optional<TFileResult> TTransformBatch::Precheck(int i, const QString& Output, const QString& Key) const
{
    auto Fail = [&](const QString& Message) { return TFileResult{i, TFileStatus::Failed, Message}; };
    if (!FInputs[size_t(i)].Problem.isEmpty())
        return Fail(FInputs[size_t(i)].Problem);
    const QString Ext = FileExtension(Output);
    if (Ext.isEmpty())
        return Fail(QStringLiteral("output %1 has no extension to choose its format by; give one with --format").arg(Output));
    if (!IsWritableExtension(Ext))
        return Fail(QStringLiteral("cannot write '.%1' pictures (output %2); choose another with --format").arg(Ext, Output));
    try {
        FGuard.Check(Output);
    } catch (const Exception& E) {
        return Fail(E.Message());
    }
    if (Key == FReport.Key())
        return Fail(QStringLiteral("output %1 is the report file").arg(Output));
    if (const auto It = FWritten.find(Key); It != FWritten.end())
        return Fail(QStringLiteral("output %1 was already written from %2 in this run").arg(Output, It->second));
    // A temporary file is hidden and named apart, so an output that exists
    // is a whole picture from an earlier run.
    if (FOptions.SkipExisting && FileIdentity(Output))
        return TFileResult{i, TFileStatus::Skipped, QStringLiteral("the output exists")};
    return std::nullopt;
}

void TTransformBatch::Tell(const TFileResult& R)
{
    const TInputFile& In = FInputs[size_t(R.Index)];
    if (!R.Warnings.isEmpty() || R.Status == TFileStatus::Failed)
        FBar.Clear();
    PrintWarnings(FErrors, In.Path, R.Warnings);
    if (R.Status == TFileStatus::Failed)
        FErrors << "pictora: " << Shown(In.Path) << ": " << Shown(R.Error) << std::endl;
    FReport.Add(ReportRecord(In.Path, OutputOf(R.Index), R));
}

// Hands files to Exec in input order and tells their results in input order.
// At most Window results wait for an earlier one; a file whose output an
// earlier file still being made also names waits for that one's result, so
// that the duplicate check sees what a one-at-a-time batch sees.
template <class TExecutor>
int TTransformBatch::Run(TExecutor& Exec, int Window)
{
    const int Total = int(FInputs.size());
    std::map<int, TFileResult> Waiting;  // results not yet told, by index
    std::map<int, QString> InFlight;     // index -> output key being made
    std::set<QString> KeysInFlight;
    int Next = 0, Told = 0, Arrived = 0;
    FBar.Draw(0);
    auto Arrive = [&](TFileResult R) {
        if (const auto It = InFlight.find(R.Index); It != InFlight.end()) {
            if (R.Status == TFileStatus::Done)
                FWritten.emplace(It->second, FInputs[size_t(R.Index)].Path);
            KeysInFlight.erase(It->second);
            InFlight.erase(It);
        }
        switch (R.Status) {
        case TFileStatus::Done: ++FDone; break;
        case TFileStatus::Failed: ++FFailed; break;
        case TFileStatus::Skipped: ++FSkipped; break;
        }
        Waiting.emplace(R.Index, std::move(R));
        FBar.Draw(++Arrived);
    };
    while (Told < Total) {
        while (Next < Total && Exec.HasRoom() && Next - Told < Window) {
            const QString Output = OutputOf(Next);
            const QString Key = QFileInfo(Output).absoluteFilePath();
            if (KeysInFlight.count(Key))
                break;
            if (auto R = Precheck(Next, Output, Key)) {
                Arrive(*R);
            } else {
                InFlight.emplace(Next, Key);
                KeysInFlight.insert(Key);
                Exec.Start(Next, FInputs[size_t(Next)].Path, Output);
            }
            ++Next;
        }
        for (auto It = Waiting.begin(); It != Waiting.end() && It->first == Told; It = Waiting.erase(It), ++Told)
            Tell(It->second);
        if (Told < Total && Exec.Busy() > 0 && !Waiting.count(Told))
            Arrive(Exec.Wait());
    }
    FBar.Clear();
    const QString ReportError = FReport.Finish();
    if (!ReportError.isEmpty())
        FErrors << "pictora: cannot write the report " << Shown(ReportError) << std::endl;
    if (FSummary)
        FErrors << "pictora: " << FormatSummary(FDone, FFailed, FSkipped, FBar.Seconds()).toStdString() << std::endl;
    FErrors << std::flush;
    return FFailed > 0 || !ReportError.isEmpty() ? ExitFailure : ExitSuccess;
}

void TTransformBatch::RemoveStaleTemporaries() const
{
    std::set<QString> Folders;
    for (int i = 0; i < int(FInputs.size()); ++i)
        Folders.insert(QFileInfo(OutputOf(i)).absolutePath());
    if (!FOptions.ReportFile.isEmpty())
        Folders.insert(QFileInfo(FOptions.ReportFile).absolutePath());
    for (const QString& Folder : Folders)
        pictora::RemoveStaleTemporaries(Folder);
}

}  // namespace

int RunTransformBatch(const TCliOptions& O, std::ostream& Errors, bool Progress)
{
    std::vector<TInputFile> All;
    std::vector<TInputFile> Mine;
    std::unique_ptr<TTransformBatch> Batch;
    try {
        All = CollectInputs(O);
        Mine = TakeShard(All, O);
        if (!O.Output.isEmpty() && All.size() != 1)
            throw ECliUsage(QStringLiteral("-o takes exactly one input, %1 were given; use -d FOLDER for several")
                                .arg(All.size()),
                            O.Command);
        Batch = std::make_unique<TTransformBatch>(O, Mine, All, Errors, Progress);
    } catch (const ECliUsage& E) {
        Errors << "pictora: " << Shown(E.Message()) << '\n' << TryHelpLine(E.Command()).toStdString() << std::endl;
        return ExitUsage;
    } catch (const Exception& E) {
        Errors << "pictora: " << Shown(E.Message()) << std::endl;
        return ExitUsage;
    }
    Batch->RemoveStaleTemporaries();
    const int Jobs = std::min<int>(O.Jobs > 0 ? O.Jobs : DefaultJobs(), int(Mine.size()));
    // Worker processes when asked for: a crash ends one file, and a time
    // limit ends a worker at once.
    if (O.Isolate) {
        TWorkerPool Pool(O, std::max(1, Jobs), [&](const QString& Text) { Batch->Note(Text); });
        // Results wait for an earlier slow file in a window of a few per worker.
        return Batch->Run(Pool, 4 * Jobs);
    }
    if (Jobs <= 1) {
        TInProcess Exec(O);
        return Batch->Run(Exec, 1);
    }
    TThreadJobs Threads(O, Jobs);
    return Batch->Run(Threads, 4 * Jobs);
}

}  // namespace pictora::cli
