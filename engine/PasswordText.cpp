/*
 * Converts a password between typed text and the bytes sent, choosing Latin-1 or UTF-8 by whether
 * each character fits in one byte.
 */
#include "PasswordText.h"

#include <QStringDecoder>

namespace {

bool FitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xff) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string PasswordBytesFor(const QString& text, std::size_t maxBytes) {
    if (FitsLatin1(text)) {
        // In Latin-1 a character is one byte, so cutting the text also limits the bytes.
        const QByteArray bytes = text.left(static_cast<qsizetype>(maxBytes)).toLatin1();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    std::string out;
    // Whole code points only: a surrogate pair is one character.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray one = text.mid(i, length).toUtf8();
        // With room for 5 bytes, "a€€" gives 1 + 3 = 4 and stops.
        if (out.size() + static_cast<std::size_t>(one.size()) > maxBytes) {
            break;
        }
        out.append(one.constData(), static_cast<std::size_t>(one.size()));
        i += length;
    }
    return out;
}

QString PasswordTextFor(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless makes a sequence cut short at the end an error, and the BOM flag keeps a leading
    // BOM, which would otherwise be lost.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = utf8.decode(view);
    // Bytes C3 A9 decode to "é", which fits Latin-1, so they are read as the two characters "Ã©"
    // and convert back unchanged.
    if (!utf8.hasError() && !FitsLatin1(decoded)) {
        return decoded;
    }
    return QString::fromLatin1(view);
}
