#include "platform/Graphics.h"
#include "platform/FileNames.h"

#include "platform/ContentSniffing.h"
#include "platform/Deadline.h"

#include <QImageReader>
#include <QImageWriter>
#include <array>
#include <mutex>
#include <typeinfo>

namespace pictora {

namespace {

// Qt formats are registered as TQtImageBitmap with the format as a
// constructor argument. A graphic class is a plain function pointer, so each
// registered Qt format gets one of a fixed set of creator functions, each
// reading its format from a slot.
constexpr int QtSlots = 32;
std::array<QByteArray, QtSlots> gQtSlotFormats;

template <int Slot>
std::unique_ptr<TGraphic> CreateQtSlot()
{
    return std::make_unique<TQtImageBitmap>(gQtSlotFormats[Slot]);
}

template <int... Slots>
constexpr std::array<TGraphicClass, QtSlots> MakeQtCreators(std::integer_sequence<int, Slots...>)
{
    return {&CreateQtSlot<Slots>...};
}
constexpr std::array<TGraphicClass, QtSlots> QtCreators = MakeQtCreators(std::make_integer_sequence<int, QtSlots>());

QString Describe(const QByteArray& Format)
{
    static const QHash<QByteArray, QString> Known = {
        {"png", QStringLiteral("Portable Network Graphics")},
        {"gif", QStringLiteral("Graphics Interchange Format")},
        {"ppm", QStringLiteral("Portable Pixmap")},
        {"pgm", QStringLiteral("Portable Graymap")},
        {"pbm", QStringLiteral("Portable Bitmap")},
        {"xpm", QStringLiteral("X11 Pixmap")},
        {"xbm", QStringLiteral("X11 Bitmap")},
        {"cur", QStringLiteral("Cursors")},
        {"svg", QStringLiteral("Scalable Vector Graphics")},
        {"tif", QStringLiteral("Tagged Image File Format")},
        {"tiff", QStringLiteral("Tagged Image File Format")},
        {"webp", QStringLiteral("WebP")},
    };
    return Known.value(Format, QString::fromLatin1(Format).toUpper() + QStringLiteral(" images"));
}

struct TRegistry {
    std::recursive_mutex Lock;
    QList<TFileFormat> Formats;

    TRegistry()
    {
        Add(QStringLiteral("bmp"), QStringLiteral("Bitmaps"), &CreateGraphic<TBitmap>);
        Add(QStringLiteral("ico"), QStringLiteral("Icons"), &CreateGraphic<TIcon>);
        // Every other format Qt reads, except those with classes of their own:
        // BMP (our own reader) and JPEG (registered by the JPEG support).
        QList<QByteArray> Qt = {"png", "gif", "ppm", "pgm", "pbm", "xpm", "xbm"};
        for (const QByteArray& F : QImageReader::supportedImageFormats())
            if (!Qt.contains(F.toLower()))
                Qt.append(F.toLower());
        int Slot = 0;
        for (const QByteArray& F : Qt) {
            if (F == "bmp" || F == "ico" || F == "jpg" || F == "jpeg" || Slot >= QtSlots)
                continue;
            if (!QImageReader::supportedImageFormats().contains(F))
                continue;
            gQtSlotFormats[size_t(Slot)] = F;
            Add(QString::fromLatin1(F), Describe(F), QtCreators[size_t(Slot)]);
            ++Slot;
        }
    }

    void Add(const QString& Extension, const QString& Description, TGraphicClass Class)
    {
        const QString Ext = NormalExtension(Extension);
        for (TFileFormat& F : Formats) {
            if (F.Extension == Ext) {
                F.Description = Description;
                F.Class = Class;
                return;
            }
        }
        Formats.append(TFileFormat{Ext, Description, Class});
    }
};

TRegistry& Registry()
{
    static TRegistry Instance;
    return Instance;
}

// Whether two graphics are of the same class (and, for Qt images, format).
bool SameKind(const TGraphic& A, const TGraphic& B)
{
    if (typeid(A) != typeid(B))
        return false;
    const auto* QA = dynamic_cast<const TQtImageBitmap*>(&A);
    const auto* QB = dynamic_cast<const TQtImageBitmap*>(&B);
    return !QA || QA->Format() == QB->Format();
}

QString UnknownExtension(const QString& FileName)
{
    return QStringLiteral("Unknown picture file extension (.%1)").arg(ExtractFileExt(FileName).mid(1));
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(const TGraphic* Value)
{
    if (Value == FGraphic.get() && Value)
        return;
    TakeGraphic(Value ? Value->Clone() : nullptr);
    Changed(this);
}

TBitmap* TPicture::Bitmap()
{
    if (auto* B = dynamic_cast<TBitmap*>(FGraphic.get()))
        return B;
    TakeGraphic(std::make_unique<TBitmap>());
    Changed(this);
    return static_cast<TBitmap*>(FGraphic.get());
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::Assign(const TPicture* Source)
{
    if (Source == this)
        return;
    SetGraphic(Source ? Source->Graphic() : nullptr);
}

namespace {

// The graphic for a file whose content (Sniffed, SniffPictureFile's answer)
// is another registered format than its name says, loaded by its content;
// nullptr when the content matches the name or nothing recognises it. A
// failure names both formats.
std::unique_ptr<TGraphic> LoadByContent(const QString& FileName, const TPicture::TPrepareGraphic& Prepare,
                                        const QByteArray& Sniffed)
{
    const QString Extension = ExtractFileExt(FileName);
    const QString Content = QString::fromLatin1(Sniffed);
    if (Content.isEmpty() || SamePictureFormat(Content, Extension))
        return nullptr;
    const TGraphicClass Class = TPicture::FileFormatClass(Content);
    if (!Class)
        return nullptr;
    std::unique_ptr<TGraphic> Loaded = Class();
    if (Prepare)
        Prepare(*Loaded);
    try {
        Loaded->LoadFromFile(FileName);
    } catch (const EOutOfMemory&) {
        throw;
    } catch (const EStopped&) {
        throw;  // the load's deadline, not the content
    } catch (const Exception& E) {
        throw EInvalidGraphic(QStringLiteral("Not a %1 file; it looks like a %2 picture, but: %3")
                                  .arg(PictureFormatName(Extension), PictureFormatName(Content), E.Message()));
    }
    return Loaded;
}

}  // namespace

void TPicture::LoadFromFile(const QString& FileName) { LoadFromFile(FileName, {}); }

void TPicture::LoadFromFile(const QString& FileName, const TPrepareGraphic& Prepare)
{
    // An unknown extension is refused without reading the file.
    if (!FileFormatClass(ExtractFileExt(FileName)))
        throw EInvalidGraphic(UnknownExtension(FileName));
    LoadFromFile(FileName, Prepare, SniffPictureFile(FileName));
}

void TPicture::LoadFromFile(const QString& FileName, const TPrepareGraphic& Prepare, const QByteArray& Content)
{
    const TGraphicClass Class = FileFormatClass(ExtractFileExt(FileName));
    if (!Class)
        throw EInvalidGraphic(UnknownExtension(FileName));
    std::unique_ptr<TGraphic> Loaded = LoadByContent(FileName, Prepare, Content);
    if (!Loaded) {
        Loaded = Class();
        if (Prepare)
            Prepare(*Loaded);
        Loaded->LoadFromFile(FileName);  // on failure the picture keeps its graphic
    }
    TakeGraphic(std::move(Loaded));
    Changed(this);
}

void TPicture::SaveToFile(const QString& FileName)
{
    const TGraphicClass Class = FileFormatClass(ExtractFileExt(FileName));
    if (!Class)
        throw EInvalidGraphic(UnknownExtension(FileName));
    if (!FGraphic)
        return;
    // Written by the class registered for the extension: a bitmap of another
    // class is copied into one of that class first. Other graphics write
    // their own format.
    std::unique_ptr<TGraphic> Target = Class();
    if (!SameKind(*Target, *FGraphic) && dynamic_cast<TBitmap*>(Target.get()) &&
        dynamic_cast<TBitmap*>(FGraphic.get())) {
        Target->Assign(FGraphic.get());
        Target->SaveToFile(FileName);
        return;
    }
    FGraphic->SaveToFile(FileName);
}

void TPicture::RegisterFileFormat(const QString& Extension, const QString& Description, TGraphicClass Class)
{
    TRegistry& R = Registry();
    std::lock_guard Lock(R.Lock);
    R.Add(Extension, Description, Class);
}

void TPicture::UnregisterGraphicClass(TGraphicClass Class)
{
    TRegistry& R = Registry();
    std::lock_guard Lock(R.Lock);
    R.Formats.removeIf([Class](const TFileFormat& F) { return F.Class == Class; });
}

QList<TFileFormat> TPicture::FileFormats()
{
    TRegistry& R = Registry();
    std::lock_guard Lock(R.Lock);
    return R.Formats;
}

TGraphicClass TPicture::FileFormatClass(const QString& Extension)
{
    const QString Ext = NormalExtension(Extension);
    if (Ext.isEmpty())
        return nullptr;
    TRegistry& R = Registry();
    std::lock_guard Lock(R.Lock);
    for (const TFileFormat& F : R.Formats)
        if (F.Extension == Ext)
            return F.Class;
    return nullptr;
}

void TPicture::Changed(TObject*)
{
    if (FOnChange)
        FOnChange(this);
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> Graphic)
{
    FGraphic = std::move(Graphic);
    if (FGraphic)
        FGraphic->SetOnChange([this](TObject* Sender) { Changed(Sender); });
}

}  // namespace pictora
