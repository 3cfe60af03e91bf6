#include "cli/JsonLine.h"


#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>

namespace pictora::cli {

namespace {

// Declared ahead because AppendObject and AppendValue call each other.
void AppendValue(QByteArray& Out, const QJsonValue& V);

void AppendString(QByteArray& Out, const QString& S)
{
    Out += '"';
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t C = S[i].unicode();
        switch (C) {
        case u'"': Out += "\\\""; continue;
        case u'\\': Out += "\\\\"; continue;
        case u'\b': Out += "\\b"; continue;
        case u'\f': Out += "\\f"; continue;
        case u'\n': Out += "\\n"; continue;
        case u'\r': Out += "\\r"; continue;
        case u'\t': Out += "\\t"; continue;
        default: break;
        }
        const bool Paired = QChar::isHighSurrogate(C) && i + 1 < S.size() && S[i + 1].isLowSurrogate();
        if (C < 0x20 || (QChar::isSurrogate(C) && !Paired && !(i > 0 && QChar::isLowSurrogate(C) && S[i - 1].isHighSurrogate()))) {
            Out += "\\u" + QByteArray::number(C, 16).rightJustified(4, '0');
        } else if (Paired) {
            // Both halves are converted together, so the pair becomes the single four-byte UTF-8
            // sequence of its code point.
            Out += S.mid(i, 2).toUtf8();
            ++i;
        } else {
            Out += QString(QChar(C)).toUtf8();
        }
    }
    Out += '"';
}

void AppendObject(QByteArray& Out, const QJsonObject& Object)
{
    Out += '{';
    bool First = true;
    for (auto It = Object.begin(); It != Object.end(); ++It) {
        if (!First)
            Out += ',';
        First = false;
        AppendString(Out, It.key());
        Out += ':';
        AppendValue(Out, It.value());
    }
    Out += '}';
}

void AppendValue(QByteArray& Out, const QJsonValue& V)
{
    switch (V.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: Out += "null"; break;
    case QJsonValue::Bool: Out += V.toBool() ? "true" : "false"; break;
    case QJsonValue::Double: {
        const double D = V.toDouble();
        const qint64 I = V.toInteger();
        // A whole number such as 3.0 is written 3; others, such as 0.5, use the shortest form that
        // reads back as the same double.
        Out += double(I) == D ? QByteArray::number(I) : QByteArray::number(D, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case QJsonValue::String: AppendString(Out, V.toString()); break;
    case QJsonValue::Array: {
        Out += '[';
        bool First = true;
        for (const QJsonValue& E : V.toArray()) {
            if (!First)
                Out += ',';
            First = false;
            AppendValue(Out, E);
        }
        Out += ']';
        break;
    }
    case QJsonValue::Object: AppendObject(Out, V.toObject()); break;
    }
}

}  // namespace

QByteArray JsonLine(const QJsonObject& Object)
{
    QByteArray Out;
    AppendObject(Out, Object);
    Out += '\n';
    return Out;
}

}  // namespace pictora::cli
