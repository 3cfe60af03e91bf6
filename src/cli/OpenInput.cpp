#include "cli/OpenInput.h"

#include "platform/NameBytes.h"
#include "platform/FileNames.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pictora::cli {

namespace {

QString Reason(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

// The private folder of the stand-in links, made when first needed and
// removed when the process ends normally.
const QString& LinkFolder()
{
    static std::unique_ptr<QTemporaryDir> Folder;
    if (!Folder) {
        Folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pictora-names-XXXXXX"));
        if (!Folder->isValid())
            throw EFOpenError(QStringLiteral("cannot make a folder for input names: %1").arg(Folder->errorString()));
    }
    static const QString Path = Folder->path();
    return Path;
}

void RefuseOtherThanRegular(const struct stat& St)
{
    if (!S_ISREG(St.st_mode))
        throw Exception(QStringLiteral("not a regular file"));
}

}  // namespace

void RequireRegularFile(const QString& Name)
{
    struct stat St {};
    if (::stat(BytesOfName(Name).constData(), &St) == 0)
        RefuseOtherThanRegular(St);
}

TOpenInput::TOpenInput(const QString& Name) : FName(Name), FPath(Name)
{
    const QByteArray Bytes = BytesOfName(Name);
    // Looked at before it is opened (opening a device may act on it), and
    // opened without waiting, so a FIFO that no one writes cannot block.
    RequireRegularFile(Name);
    FDescriptor = ::open(Bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (FDescriptor < 0)
        throw EFOpenError(QStringLiteral("Can't open %1: %2").arg(Name, Reason(errno)));
    struct stat St {};
    if (::fstat(FDescriptor, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(FDescriptor);
        throw Exception(QStringLiteral("not a regular file"));
    }
    if (!HasKeptBytes(Name))
        return;
    // The link points at the descriptor checked above, so what is read is
    // that file, whatever happens to the name meanwhile.
    static std::atomic<int> Counter{0};
    const QString Ext = FileExtension(Name);
    FPath = QDir(LinkFolder()).filePath(QString::number(Counter++) +
                                        (Ext.isEmpty() || HasKeptBytes(Ext) ? QString() : u'.' + Ext));
    const QByteArray Target = "/proc/self/fd/" + QByteArray::number(FDescriptor);
    if (::symlink(Target.constData(), QFile::encodeName(FPath).constData()) != 0) {
        const int Error = errno;
        ::close(FDescriptor);
        throw EFOpenError(QStringLiteral("Can't open %1: %2").arg(Name, Reason(Error)));
    }
    FLinked = true;
}

TOpenInput::~TOpenInput()
{
    if (FLinked)
        ::unlink(QFile::encodeName(FPath).constData());
    if (FDescriptor >= 0)
        ::close(FDescriptor);
}

QString TOpenInput::Named(QString Text) const
{
    if (FLinked)
        Text.replace(FPath, FName);
    return Text;
}

}  // namespace pictora::cli
