// A status-line label that shows its text shortened in the middle ("photo…
// 29.30 MiB") when the room is short, with the whole text as its tool tip.
#pragma once

#include <QLabel>
#include <QString>

class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* Parent);
    // The whole text (what text() would give without the shortening).
    void SetFullText(const QString& Text);
    const QString& FullText() const { return FFullText; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void Elide();
    QString FFullText;
};
