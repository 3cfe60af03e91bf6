/*
 * Formats durations, progress lines and summaries for batch runs, and runs one action over each
 * named input. RunBatch and TProgressBar each draw the same one-line bar built by FormatProgress
 * and sized by TerminalColumns. Each clears that bar before printing any other line, so messages
 * never mix into it. RunBatch catches every exception from the action, reports it under the
 * input's name, counts the input as failed and goes on with the next one.
 */
#include "cli/Batch.h"

#include "platform/NameBytes.h"
#include "platform/SysUtils.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cmath>
#include <exception>
#include <new>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pictora::cli {

QString FormatDuration(double Seconds)
{
    // Negative time counts as zero, and seconds are rounded, so 59.6 gives "1:00".
    const long long Total = std::llround(std::max(0.0, Seconds));
    const long long H = Total / 3600, M = Total / 60 % 60, S = Total % 60;
    if (H > 0)
        return QStringLiteral("%1:%2:%3").arg(H).arg(M, 2, 10, QLatin1Char('0')).arg(S, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(M).arg(S, 2, 10, QLatin1Char('0'));
}

QString FormatProgress(int Done, int Total, double ElapsedSeconds, int Columns)
{
    // The mean time per finished file times the files left: 5 s for 3 of 10 gives 5 / 3 * 7 ≈
    // 11.7, shown as "0:12". Before the first file there is nothing to average, so "-:--" is
    // shown.
    const QString Remaining =
        Done > 0 ? FormatDuration(ElapsedSeconds / Done * (Total - Done)) : QStringLiteral("-:--");
    const QString Tail = QStringLiteral(" %1/%2  %3 elapsed  %4 left")
                             .arg(Done)
                             .arg(Total)
                             .arg(FormatDuration(ElapsedSeconds), Remaining);
    // The bar takes what the text leaves, between 10 and 40 cells.
    const int BarCells = std::clamp(Columns - 1 - int(Tail.size()) - 2, 0, 40);
    // Under ten cells the bar is dropped. Only the text is kept, without its leading space, cut to
    // Columns - 1 characters.
    if (BarCells < 10)
        return Tail.mid(1).left(std::max(0, Columns - 1));
    // With no files the bar is shown full. The 64-bit product keeps BarCells * Done from
    // overflowing int.
    const int Filled = Total > 0 ? int(int64_t(BarCells) * Done / Total) : BarCells;
    return u'[' + QString(Filled, u'#') + QString(BarCells - Filled, u'.') + u']' + Tail;
}

QString CurrentExceptionMessage() { return ExceptionMessage(std::current_exception()); }

void PrintWarnings(std::ostream& Errors, const QString& Name, const QStringList& Warnings)
{
    std::string Lines;
    for (const QString& W : Warnings)
        Lines += "pictora: " + Shown(Name) + ": warning: " + Shown(W) + '\n';
    Errors << Lines << std::flush;
}

int TerminalColumns()
{
    winsize Size{};
    // Fails when standard error is not a terminal, and then 80 is used.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0)
        return Size.ws_col;
    return 80;
}

QString FormatSummary(int Done, int Failed, int Skipped, double Seconds)
{
    return QStringLiteral("%1 done, %2 failed, %3 skipped in %4").arg(Done).arg(Failed).arg(Skipped).arg(FormatDuration(Seconds));
}

TProgressBar::TProgressBar(int Total, std::ostream& Errors, bool Enabled)
    : FTotal(Total), FErrors(Errors), FEnabled(Enabled), FColumns(Enabled ? TerminalColumns() : 80),
      FStart(QDateTime::currentMSecsSinceEpoch())
{
}

double TProgressBar::Seconds() const { return (QDateTime::currentMSecsSinceEpoch() - FStart) / 1000.0; }

void TProgressBar::Draw(int Done)
{
    // "\r" goes back to the start of the line and "\x1b[K" clears the rest of it.
    if (FEnabled)
        FErrors << '\r' << FormatProgress(Done, FTotal, Seconds(), FColumns).toStdString() << "\x1b[K" << std::flush;
}

void TProgressBar::Clear()
{
    if (FEnabled)
        FErrors << "\r\x1b[K";
}

TBatchResult RunBatch(const QStringList& Names, const std::function<void(int)>& Action, std::ostream& Errors,
                      bool Progress)
{
    TBatchResult Result;
    QElapsedTimer Clock;
    Clock.start();
    const int Total = int(Names.size());
    const int Columns = Progress ? TerminalColumns() : 80;
    // "\r" goes back to the start of the line and "\x1b[K" clears the rest of it.
    auto ClearBar = [&] {
        if (Progress)
            Errors << "\r\x1b[K";
    };
    auto DrawBar = [&] {
        if (Progress)
            Errors << '\r' << FormatProgress(Result.Done, Total, Clock.elapsed() / 1000.0, Columns).toStdString()
                   << "\x1b[K" << std::flush;
    };
    DrawBar();
    for (int i = 0; i < Total; ++i) {
        try {
            Action(i);
        } catch (...) {
            ++Result.Failed;
            ClearBar();
            Errors << "pictora: " << Shown(Names[i]) << ": " << Shown(CurrentExceptionMessage())
                   << std::endl;
        }
        // Failed inputs count as done too, so the bar still reaches Total.
        ++Result.Done;
        DrawBar();
    }
    ClearBar();
    Errors << std::flush;
    return Result;
}

}  // namespace pictora::cli
