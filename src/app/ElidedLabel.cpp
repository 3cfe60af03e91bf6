#include "app/ElidedLabel.h"

#include <QFontMetrics>

void TElidedLabel::SetFullText(const QString& Text)
{
    FFullText = Text;
    setToolTip(Text);
    Elide();
}

#include <algorithm>

TElidedLabel::TElidedLabel(QWidget* Parent) : QLabel(Parent)
{
    // The status line decides the width; the text is shortened to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::resizeEvent(QResizeEvent* Event)
{
    QLabel::resizeEvent(Event);
    Elide();
}

void TElidedLabel::Elide()
{
    setText(fontMetrics().elidedText(FFullText, Qt::ElideMiddle, std::max(0, contentsRect().width())));
}
