/*
 * Keeps the bytes of a JPEG loaded at full size and, when the only edits are turns and mirrors,
 * saves them transformed block by block instead of encoding the pixels again. Remember runs at
 * each load and replaces or forgets the kept bytes. Save either declines with an empty result,
 * reports why it fell back to encoding, or writes the file and reports the lossless save.
 */
#include "app/LosslessSaving.h"

#include "control/LosslessTurn.h"
#include "control/PictoraEffect.h"
#include "platform/ContentSniffing.h"

#include <QFile>

using namespace pictora;

void TLosslessSource::Remember(const QString& FileName, int Denominator)
{
    // Cleared first, so loading a reduced picture or one that is not JPEG never leaves an earlier
    // file's bytes behind.
    FData.clear();
    if (Denominator != 1 || SniffPictureFile(FileName) != "jpg")
        return;
    QFile File(FileName);
    if (File.open(QIODevice::ReadOnly)) {
        QByteArray Data = File.readAll();
        // A read error keeps nothing, and the next save is encoded from the pixels as usual.
        if (File.error() == QFileDevice::NoError)
            FData = std::move(Data);
    }
}

TLosslessSave TLosslessSource::Save(const QString& FileName, const TAdjustment& Amounts,
                                    const std::vector<TEffect>& Effects) const
{
    const QString Ext = LowerExtension(FileName);
    const int Transform = GeometryOfEffects(Effects);
    // Any adjustment, a target that is not .jpg or .jpeg, no effects, or effects whose combined
    // geometry is 0 returns an empty notice, and the caller encodes as usual.
    if (FData.isEmpty() || (Ext != u"jpg" && Ext != u"jpeg") || !Amounts.IsNone() || Effects.empty() || Transform == 0)
        return {};
    QByteArray Result;
    try {
        // Refuse makes an edge that does not fill whole blocks raise instead of changing the
        // picture.
        Result = TransformJPEGWithMetadata(FData, Transform, TEdgeBlocks::Refuse);
    } catch (const EJPEGImperfectTransform& E) {
        return {false, QStringLiteral("saved re-encoded: the size is not a multiple of %1")
                           .arg(BlockSizeText(E.Geometry().Block))};
    } catch (const EJPEGError& E) {
        // Data the transformer cannot read still decoded: the pixels are saved.
        return {false, QStringLiteral("saved re-encoded: %1").arg(E.Message())};
    }
    // Errors from the write are not caught here and reach the caller.
    WriteFileAtomically(FileName, Result);
    return {true, QStringLiteral("saved losslessly")};
}
