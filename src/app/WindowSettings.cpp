/*
 * Reads and writes the window's remembered settings with QSettings as an INI file in the user's
 * scope. The recent list is kept at RecentLimit entries on reading and when updated.
 */
#include "app/WindowSettings.h"

#include <QSettings>


TWindowSettings ReadWindowSettings()
{
    QSettings S(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pictora"), QStringLiteral("pictora-demo"));
    TWindowSettings Result;
    // The geometry key marks whether anything was saved before.
    Result.Remembered = S.contains(QStringLiteral("window/geometry"));
    Result.Geometry = S.value(QStringLiteral("window/geometry")).toByteArray();
    Result.Maximized = S.value(QStringLiteral("window/maximized"), false).toBool();
    Result.OriginalShown = S.value(QStringLiteral("view/originalBelow"), true).toBool();
    Result.AdjustmentsShown = S.value(QStringLiteral("view/adjustments"), true).toBool();
    Result.LastFolder = S.value(QStringLiteral("files/lastFolder")).toString();
    Result.Recent = S.value(QStringLiteral("files/recent")).toStringList().mid(0, RecentLimit);
    return Result;
}

void WriteWindowSettings(const TWindowSettings& Settings)
{
    QSettings S(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pictora"), QStringLiteral("pictora-demo"));
    // Geometry and the toggles are written only together, so Remembered implies they exist.
    if (!Settings.Geometry.isEmpty()) {
        S.setValue(QStringLiteral("window/geometry"), Settings.Geometry);
        S.setValue(QStringLiteral("window/maximized"), Settings.Maximized);
        S.setValue(QStringLiteral("view/originalBelow"), Settings.OriginalShown);
        S.setValue(QStringLiteral("view/adjustments"), Settings.AdjustmentsShown);
    }
    S.setValue(QStringLiteral("files/lastFolder"), Settings.LastFolder);
    S.setValue(QStringLiteral("files/recent"), Settings.Recent);
}

QStringList WithRecent(QStringList Recent, const QString& FileName)
{
    // For ["b", "a"] and "a" the result is ["a", "b"].
    Recent.removeAll(FileName);
    Recent.prepend(FileName);
    return Recent.mid(0, RecentLimit);
}
