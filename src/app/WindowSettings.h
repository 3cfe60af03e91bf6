// What the window remembers between runs: its place and size, the View
// toggles, the last folder and the pictures opened last. Kept with QSettings
// in the user's configuration ("Pictora/pictora-demo.conf"); QSettings::setPath
// moves it (tests point it at a temporary folder).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TWindowSettings {
    bool Remembered = false;  // false at the very first start: nothing was saved
    QByteArray Geometry;      // QWidget::saveGeometry of the normal window
    bool Maximized = false;
    bool OriginalShown = true;
    bool AdjustmentsShown = true;
    QString LastFolder;
    QStringList Recent;  // newest first, at most RecentLimit
};

constexpr int RecentLimit = 10;

TWindowSettings ReadWindowSettings();
void WriteWindowSettings(const TWindowSettings& Settings);

// Recent with FileName put first (once), cut to RecentLimit.
QStringList WithRecent(QStringList Recent, const QString& FileName);
