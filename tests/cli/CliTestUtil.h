// Helpers for the command-line tests: pictures made here and written as BMP or
// JPEG files, a runner for the real program, and the bytes the control itself
// produces for an operation, to compare the program's files with.
#pragma once

#include <memory>

#include "control/Pictora.h"
#include "jpeg/JPEGBitmap.h"
#include "jpeg/JPEGRegistration.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <jpeglib.h>

using namespace pictora;

namespace clitest {

// A photo-like picture: gradients, hard edges, saturated and gray patches.
inline QImage PatternImage(int Width, int Height, uint32_t Seed = 1)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    uint32_t State = Seed * 2654435761u + 7u;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            State = State * 1664525u + 1013904223u;
            const int Noise = int(State >> 28) - 8;
            int R = X * 255 / std::max(1, Width - 1);
            int G = Y * 255 / std::max(1, Height - 1);
            int B = (X + Y) * 4 % 256;
            if ((X / 6 + Y / 4) % 5 == 0)
                R = G = B = (R + G) / 2;  // gray patches
            if (X > Width / 2 && Y < Height / 3)
                std::swap(R, B);
            Image.setPixel(X, Y, qRgb(std::clamp(R + Noise, 0, 255), std::clamp(G - Noise, 0, 255), B));
        }
    return Image;
}

inline std::unique_ptr<TBitmap> BitmapOf(const QImage& Image)
{
    auto B = std::make_unique<TBitmap>();
    B->FromQImage(Image);
    return B;
}

inline QByteArray ReadFile(const QString& Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

inline void WriteFile(const QString& Name, const QByteArray& Data)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(F.write(Data), Data.size());
}

inline QByteArray StreamBytes(TMemoryStream& S)
{
    return QByteArray(reinterpret_cast<const char*>(S.Memory()), qsizetype(S.Size()));
}

// The platform's own encoders, called directly (not through the tool).
inline QByteArray EncodeBMP(TBitmap& Bitmap)
{
    TMemoryStream S;
    Bitmap.TBitmap::SaveToStream(S);
    return StreamBytes(S);
}
inline QByteArray EncodeJPEG(TBitmap& Bitmap)
{
    TJPEGBitmap J;
    J.Assign(&Bitmap);
    TMemoryStream S;
    J.SaveToStream(S);
    return StreamBytes(S);
}
inline QByteArray EncodeQt(TBitmap& Bitmap, const QByteArray& Format)
{
    TQtImageBitmap Q(Format);
    Q.Assign(&Bitmap);
    TMemoryStream S;
    Q.SaveToStream(S);
    return StreamBytes(S);
}
inline QByteArray Encode(TBitmap& Bitmap, const QString& Ext)
{
    if (Ext == u"jpg" || Ext == u"jpeg")
        return EncodeJPEG(Bitmap);
    if (Ext == u"bmp")
        return EncodeBMP(Bitmap);
    return EncodeQt(Bitmap, Ext.toLatin1());
}

// What the control makes of Input after Operation, written as Ext.
inline QByteArray ControlResult(const QString& Input, const std::function<void(TPictora&)>& Operation,
                                const QString& Ext, int ScaleRatio = 100, bool BlockSmoothing = false)
{
    RegisterJPEGFileFormats();
    TPictora Control(nullptr);
    Control.SetScaleRatio(Interval100(ScaleRatio));
    Control.SetBlockSmoothing(BlockSmoothing);
    Control.LoadImageFile(Input);
    Operation(Control);
    return Encode(*Control.Picture()->Bitmap(), Ext);
}

// A JPEG written with libjpeg directly, for headers the project's encoder does
// not make: grayscale, progressive, with comments.
struct TJPEGOptions {
    bool Gray = false;
    bool Progressive = false;
    QList<QByteArray> Comments;
};
inline QByteArray MakeJPEG(const QImage& Image, const TJPEGOptions& O)
{
    jpeg_compress_struct C{};
    jpeg_error_mgr Err{};
    C.err = jpeg_std_error(&Err);
    jpeg_create_compress(&C);
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    jpeg_mem_dest(&C, &Buffer, &Size);
    C.image_width = JDIMENSION(Image.width());
    C.image_height = JDIMENSION(Image.height());
    C.input_components = O.Gray ? 1 : 3;
    C.in_color_space = O.Gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, 90, TRUE);
    if (O.Progressive)
        jpeg_simple_progression(&C);
    jpeg_start_compress(&C, TRUE);
    for (const QByteArray& Comment : O.Comments)
        jpeg_write_marker(&C, JPEG_COM, reinterpret_cast<const JOCTET*>(Comment.constData()),
                          unsigned(Comment.size()));
    std::vector<uint8_t> Row(size_t(Image.width()) * 3);
    while (C.next_scanline < C.image_height) {
        const int Y = int(C.next_scanline);
        for (int X = 0; X < Image.width(); ++X) {
            const QRgb P = Image.pixel(X, Y);
            if (O.Gray)
                Row[size_t(X)] = uint8_t(qGray(P));
            else {
                Row[size_t(X) * 3] = uint8_t(qRed(P));
                Row[size_t(X) * 3 + 1] = uint8_t(qGreen(P));
                Row[size_t(X) * 3 + 2] = uint8_t(qBlue(P));
            }
        }
        JSAMPROW Rows[1] = {Row.data()};
        jpeg_write_scanlines(&C, Rows, 1);
    }
    jpeg_finish_compress(&C);
    jpeg_destroy_compress(&C);
    QByteArray Result(reinterpret_cast<const char*>(Buffer), qsizetype(Size));
    std::free(Buffer);
    return Result;
}

// A progressive JPEG made to have Count scans: its smallest scan repeated
// before the end-of-image marker. Each repeat costs a few bytes and makes the
// decoder go over the whole picture's coefficients again.
inline QByteArray WithScans(const QByteArray& Progressive, int Count)
{
    const QByteArray& F = Progressive;
    QByteArray Smallest;
    int Scans = 0;
    qsizetype At = 2, End = 0;
    while (At + 4 <= F.size() && uint8_t(F[At + 1]) != 0xD9) {
        qsizetype Next = At + 2 + (uint8_t(F[At + 2]) << 8 | uint8_t(F[At + 3]));
        if (uint8_t(F[At + 1]) == 0xDA) {
            while (!(uint8_t(F[Next]) == 0xFF && F[Next + 1] != 0 && (uint8_t(F[Next + 1]) & 0xF8) != 0xD0))
                ++Next;
            if (Smallest.isEmpty() || Next - At < Smallest.size())
                Smallest = F.mid(At, Next - At);
            ++Scans;
        }
        At = End = Next;
    }
    QByteArray Result = F.left(End);
    for (int i = Scans; i < Count; ++i)
        Result += Smallest;
    return Result + F.mid(End);
}

struct TRun {
    int Status = -1;
    QString Out;
    QString Err;
    bool Crashed = false;
};

inline QString ProgramPath() { return QStringLiteral(PICTORA_CLI_PATH); }

// Runs the program with Args in folder Dir (without a display). Prepare may
// change the process before it starts (its environment, its standard output).
inline TRun RunPictora(const QStringList& Args, const QString& Dir = QString(),
                       const std::function<void(QProcess&)>& Prepare = {})
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    P.setProcessEnvironment(Env);
    if (!Dir.isEmpty())
        P.setWorkingDirectory(Dir);
    if (Prepare)
        Prepare(P);
    P.start(ProgramPath(), Args);
    TRun R;
    if (!P.waitForFinished(120000)) {
        P.kill();
        P.waitForFinished();
        R.Crashed = true;
        return R;
    }
    R.Crashed = P.exitStatus() != QProcess::NormalExit;
    R.Status = P.exitCode();
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

// Names of the files in Dir, hidden ones included, sorted.
inline QStringList FilesIn(const QString& Dir)
{
    return QDir(Dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder for one test, with the program built.
class TCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ProgramPath().isEmpty())
            GTEST_SKIP() << "the program is not built (PICTORA_BUILD_APPS off)";
        ASSERT_TRUE(Dir.isValid());
        RegisterJPEGFileFormats();
    }
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    // Writes a pattern picture as BMP (".bmp") or through the project's JPEG
    // encoder (".jpg", ".jpeg").
    QString MakeInput(const QString& Name, int Width = 37, int Height = 23, uint32_t Seed = 1)
    {
        const auto B = BitmapOf(PatternImage(Width, Height, Seed));
        const QString Ext = QFileInfo(Name).suffix().toLower();
        WriteFile(Path(Name), Ext == u"bmp" ? EncodeBMP(*B) : EncodeJPEG(*B));
        return Path(Name);
    }

    QTemporaryDir Dir;
};

}  // namespace clitest
