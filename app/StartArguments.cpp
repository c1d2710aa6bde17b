/*
 * Turns the command line into one StartArguments value. The first argument alone picks the kind,
 * and the rest is checked against it. Nothing is carried out here: a line that does not fit comes
 * back as kind Bad with the reason as text. Arguments after --add pass through FindItemReferences,
 * so numbers and page addresses end up in one list of item numbers.
 */
#include "StartArguments.h"

#include "ItemReferences.h"

namespace {

// Builds a fresh value, so items collected before a wrong argument are not handed back with the
// error.
StartArguments Bad(const QString& why) {
    StartArguments bad;
    bad.kind = StartArguments::Kind::Bad;
    bad.error = why;
    return bad;
}

} // namespace

QString StartUsage() {
    return QStringLiteral(
        "Usage: lotsentry [--add ITEM...] [--paste]\n"
        "  --add ITEM...  add these auctions (item numbers or item page addresses) to the\n"
        "                 copy running in this folder, or start and add them\n"
        "  --paste        add the auctions in the clipboard the same way\n"
        "  --help         show this text\n"
        "  --version      show the version\n");
}

StartArguments ParseStartArguments(const QStringList& arguments,
                                   const std::vector<std::string>& siteHosts) {
    StartArguments result;
    if (arguments.isEmpty()) {
        return result;
    }
    const QString first = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        result.kind = StartArguments::Kind::Help;
        return rest.isEmpty() ? result : Bad(QStringLiteral("--help takes no arguments"));
    }
    if (first == QLatin1String("--version")) {
        result.kind = StartArguments::Kind::Version;
        return rest.isEmpty() ? result : Bad(QStringLiteral("--version takes no arguments"));
    }
    if (first == QLatin1String("--paste")) {
        result.kind = StartArguments::Kind::Paste;
        return rest.isEmpty() ? result : Bad(QStringLiteral("--paste takes no arguments"));
    }
    if (first != QLatin1String("--add")) {
        return first.startsWith(QLatin1Char('-'))
                   ? Bad(QStringLiteral("unknown option '%1'").arg(first))
                   : Bad(QStringLiteral("'%1': items are given after --add").arg(first));
    }
    if (rest.isEmpty()) {
        return Bad(QStringLiteral("--add needs at least one item number or item page address"));
    }
    result.kind = StartArguments::Kind::Add;
    for (const QString& argument : rest) {
        const ItemReferences found =
            FindItemReferences(argument.toLocal8Bit().toStdString(), siteHosts);
        // Each argument must yield exactly one item and no leftover text. Two items inside one
        // quoted argument are refused just like none, and one wrong argument rejects the whole
        // line.
        if (found.items.size() != 1 || !found.junk.empty()) {
            return Bad(QStringLiteral("'%1' is not an auction number or an item page of the site")
                           .arg(argument));
        }
        const QString item = QString::fromStdString(found.items.front());
        // Compared after parsing, so a repeated item keeps its first place and is listed once.
        if (!result.items.contains(item)) {
            result.items << item;
        }
    }
    return result;
}
