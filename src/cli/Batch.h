// Running one action over many files: failures are reported and the others go
// on; a progress bar on a terminal shows files done, elapsed and remaining time.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

namespace pictora::cli {

// The progress line for Done of Total files after ElapsedSeconds, at most
// Columns characters wide: "[#####.....] 3/10  0:05 elapsed  0:12 left".
// The remaining time is estimated from the mean time per file so far.
QString FormatProgress(int Done, int Total, double ElapsedSeconds, int Columns);

// "m:ss", or "h:mm:ss" from one hour on.
QString FormatDuration(double Seconds);

// The end-of-batch line: "16 done, 1 failed, 2 skipped in 0:42".
QString FormatSummary(int Done, int Failed, int Skipped, double Seconds);

// The progress bar on Errors (when Enabled): Draw after each file, Clear
// before any other line and at the end.
class TProgressBar {
public:
    TProgressBar(int Total, std::ostream& Errors, bool Enabled);
    void Draw(int Done);
    void Clear();
    double Seconds() const;

private:
    int FTotal;
    std::ostream& FErrors;
    bool FEnabled;
    int FColumns;
    qint64 FStart;
};

struct TBatchResult {
    int Done = 0;
    int Failed = 0;
};

// Runs Action(i) for i from 0 to Count - 1. An exception from Action is
// reported on Errors as "pictora: NAME: MESSAGE" (NAME from Names[i]) and the
// batch goes on. With Progress the bar is redrawn on Errors after each file
// and cleared at the end.
TBatchResult RunBatch(const QStringList& Names, const std::function<void(int)>& Action, std::ostream& Errors,
                      bool Progress);

// Prints each of Warnings on Errors as "pictora: NAME: warning: TEXT", one line
// each, in their order.
void PrintWarnings(std::ostream& Errors, const QString& Name, const QStringList& Warnings);

// The message of the exception being handled, for reports.
QString CurrentExceptionMessage();

// Columns of the terminal on standard error (80 when unknown).
int TerminalColumns();

}  // namespace pictora::cli
