#include "metadata/MetadataBoundary.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace pictora {

namespace {

// Exiv2 writes its warnings to standard error through its log handler; the
// caller reports what matters as a load warning instead.
void Silence()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize();
    });
}

}  // namespace

QString RunExiv2(const char* What, const std::function<void()>& Body)
{
    Silence();
    try {
        Body();
        return {};
    } catch (const Exiv2::AnyError& E) {
        return QStringLiteral("%1: %2").arg(QLatin1String(What), QString::fromStdString(E.what()));
    } catch (const std::exception& E) {
        return QStringLiteral("%1: %2").arg(QLatin1String(What), QString::fromLocal8Bit(E.what()));
    }
}

}  // namespace pictora
