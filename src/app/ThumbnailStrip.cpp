#include "app/ThumbnailStrip.h"

#include "app/FolderBrowsing.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

using namespace pictora;

namespace {

// Item data: whether the thumbnail (or the mark) has arrived, and whether the
// file is broken.
constexpr int ArrivedRole = Qt::UserRole + 1;
constexpr int BrokenRole = Qt::UserRole + 2;

// Thumbnails asked for ahead on each side of the visible ones.
constexpr int VisibleMargin = 3;

QPixmap Tile(const std::function<void(QPainter&, const QRect&)>& Draw)
{
    const int Side = TThumbnailStrip::ThumbnailSide;
    QPixmap Pixmap(Side, Side);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Draw(Painter, QRect(0, 0, Side, Side));
    return Pixmap;
}

// A plain frame while the thumbnail is being made.
QIcon PendingIcon()
{
    static const QIcon Icon(Tile([](QPainter& P, const QRect& R) {
        P.fillRect(R.adjusted(8, 20, -8, -20), QColor(128, 128, 128, 60));
    }));
    return Icon;
}

// A torn frame with a red cross: the file is no picture we can read.
QIcon BrokenIcon()
{
    static const QIcon Icon(Tile([](QPainter& P, const QRect& R) {
        const QRect Frame = R.adjusted(16, 24, -16, -24);
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(QPen(QColor(120, 120, 120), 2));
        P.drawRect(Frame);
        P.setPen(QPen(QColor(200, 30, 30), 4));
        const QRect Cross = Frame.adjusted(14, 10, -14, -10);
        P.drawLine(Cross.topLeft(), Cross.bottomRight());
        P.drawLine(Cross.topRight(), Cross.bottomLeft());
    }));
    return Icon;
}

}  // namespace

TThumbnailStrip::TThumbnailStrip(QWidget* Parent) : QListWidget(Parent)
{
    setObjectName(QStringLiteral("ThumbnailStrip"));
    // List mode in one row: uniform item sizes let it lay out a folder of
    // thousands without asking each item for its size.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(ThumbnailSide, ThumbnailSide));
    setSpacing(4);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);  // the window keeps the keys for browsing
    // The items have no text: the current thumbnail gets a frame and the
    // highlight behind it.
    setStyleSheet(QStringLiteral("QListWidget::item { border: 3px solid transparent; }"
                                 "QListWidget::item:selected { border: 3px solid palette(highlight);"
                                 " background: palette(highlight); }"));
    setFixedHeight(ThumbnailSide + 2 * spacing() + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth() + 8);

    connect(&FLoader, &TThumbnailLoader::ThumbnailReady, this, &TThumbnailStrip::ShowThumbnail);
    connect(&FLoader, &TThumbnailLoader::ThumbnailFailed, this, &TThumbnailStrip::ShowBroken);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { RequestVisible(); });
    const auto Choose = [this](QListWidgetItem* Item) {
        if (Item)
            emit PictureChosen(Item->data(Qt::UserRole).toString());
    };
    connect(this, &QListWidget::itemClicked, this, Choose);
    connect(this, &QListWidget::itemActivated, this, Choose);
}

void TThumbnailStrip::ShowFolderOf(const QString& FileName)
{
    const QFileInfo Info(FileName);
    const QString Folder = Info.absolutePath();
    const QStringList Names = PictureFilesInOrder(Folder);
    if (Folder != FFolder || Names != FNames)
        Rebuild(Folder, Names);
    Highlight(Info.absoluteFilePath());
}

void TThumbnailStrip::Rebuild(const QString& Folder, const QStringList& Names)
{
    FFolder = Folder;
    FNames = Names;
    QStringList Paths;
    const QDir Dir(Folder);
    clear();
    for (const QString& Name : Names) {
        const QString Path = Dir.filePath(Name);
        Paths << Path;
        auto* Item = new QListWidgetItem(PendingIcon(), QString(), this);
        Item->setData(Qt::UserRole, Path);
        Item->setToolTip(Name);
        Item->setSizeHint(QSize(ThumbnailSide + 4, ThumbnailSide + 4));
    }
    // Made to the size shown (in device pixels): the view then draws each
    // without scaling it at every paint.
    FLoader.SetShownSide(int(std::ceil(ThumbnailSide * devicePixelRatioF())));
    FLoader.SetFiles(Paths);
    // The visible range is known once the items are laid out.
    QTimer::singleShot(0, this, [this] { RequestVisible(); });
}

void TThumbnailStrip::Highlight(const QString& FileName)
{
    const int Row = int(FLoader.Files().indexOf(FileName));
    const QSignalBlocker Quiet(this);
    setCurrentRow(Row);
    if (Row >= 0)
        scrollToItem(item(Row), QAbstractItemView::PositionAtCenter);
    else
        clearSelection();
}

QString TThumbnailStrip::CurrentFile() const
{
    const QListWidgetItem* Item = currentItem();
    return Item ? Item->data(Qt::UserRole).toString() : QString();
}

bool TThumbnailStrip::IsBroken(int Index) const
{
    const QListWidgetItem* Item = item(Index);
    return Item && Item->data(BrokenRole).toBool();
}

bool TThumbnailStrip::HasThumbnail(int Index) const
{
    const QListWidgetItem* Item = item(Index);
    return Item && Item->data(ArrivedRole).toBool();
}

void TThumbnailStrip::RequestVisible()
{
    if (count() == 0)
        return;
    const QRect Area = viewport()->rect();
    const QModelIndex First = indexAt(QPoint(Area.left() + spacing() + 1, Area.center().y()));
    const QModelIndex Last = indexAt(QPoint(Area.right() - spacing() - 1, Area.center().y()));
    const int From = First.isValid() ? First.row() : 0;
    const int To = Last.isValid() ? Last.row() : count() - 1;
    FLoader.RequestUrgent(From - VisibleMargin, To + VisibleMargin);
    FLoader.RequestAll();
}

void TThumbnailStrip::ShowThumbnail(int Index, const QImage& Image)
{
    if (QListWidgetItem* Item = item(Index)) {
        // Already of the shown size and in a pixmap's format: neither scaled
        // nor converted here or at each paint.
        Item->setIcon(QIcon(QPixmap::fromImage(Image)));
        Item->setData(ArrivedRole, true);
    }
}

void TThumbnailStrip::ShowBroken(int Index, const QString& Reason)
{
    if (QListWidgetItem* Item = item(Index)) {
        Item->setIcon(BrokenIcon());
        Item->setData(ArrivedRole, true);
        Item->setData(BrokenRole, true);
        Item->setToolTip(Item->toolTip() + QStringLiteral("\n") + Reason);
    }
}

// The strip has one row: the wheel, turned either way, scrolls it sideways.
void TThumbnailStrip::wheelEvent(QWheelEvent* Event)
{
    const QPoint Delta = Event->angleDelta();
    const int Steps = std::abs(Delta.x()) > std::abs(Delta.y()) ? Delta.x() : Delta.y();
    QScrollBar* Bar = horizontalScrollBar();
    Bar->setValue(Bar->value() - Steps * (ThumbnailSide + 2 * spacing()) / 120);
    Event->accept();
}

void TThumbnailStrip::resizeEvent(QResizeEvent* Event)
{
    QListWidget::resizeEvent(Event);
    RequestVisible();
}
