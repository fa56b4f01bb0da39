// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "app/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

void Print(std::FILE* stream, const QString& text)
{
    // The length passed on is that of the encoded bytes, not of the characters: in UTF-8 "š" is
    // one character but two bytes.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // Empties the stdio buffer, so the text is not lost when the program ends by _exit, as
    // DisplayCheck does.
    std::fflush(stream);
}

namespace {

// An unknown option as the user wrote it, with its dashes ("--bogus", "-platform"): the parser
// names it without them.
QString AsGiven(const QStringList& arguments, const QString& name)
{
    // Starts at 1, past the program's own name. Words after "--" are plain arguments to the
    // parser, so the search stops there.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == QLatin1String("--"))
            break;
        // "--bogus=3" is cut to "--bogus" and then to "bogus" for the comparison; the user gets
        // back "--bogus", with its dashes but without the value.
        QString bare = word.section(u'=', 0, 0);
        while (bare.startsWith(u'-'))
            bare.remove(0, 1);
        if (word.startsWith(u'-') && bare == name)
            return word.section(u'=', 0, 0);
    }
    return QStringLiteral("--") + name;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char** argv)
{
    // Returns before the core application is built: Qt allows one application object at a time,
    // and the normal start builds its own. Past this point each path returns an exit status.
    if (argc <= 1)
        return std::nullopt;
    // A bare core application: enough for the parser, and no window system is contacted.
    QCoreApplication core(argc, argv);

    QCommandLineParser parser;
    // "-platform" is one unknown word, not the letters p, l, a, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Vypíše túto pomoc a skončí."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Vypíše verziu programu a skončí."));
    parser.addOption(help);
    parser.addOption(version);
    const auto usageError = [](const QString& text) {
        Print(stderr, QStringLiteral("kelmorra: %1\nPomoc: kelmorra --help\n").arg(text));
        return 2;
    };
    // parse() only reports a failure, where process() would print its own message and exit. An
    // error without an unknown name, such as a value given to --help, shows the parser's text.
    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        return usageError(
            unknown.isEmpty()
                ? parser.errorText()
                : QStringLiteral("neznáma voľba '%1'").arg(AsGiven(QCoreApplication::arguments(), unknown.front())));
    }
    // Comes before the options are looked at, so "--version x" is an error with status 2 and
    // prints no version.
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("neznámy argument '%1'").arg(parser.positionalArguments().front()));
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("kelmorra " KELMORRA_VERSION "\n"));
        return 0;
    }
    // Reached with --help, and also with a lone "--", which sets no option and leaves no argument.
    // With both options given, the version has already won.
    Print(stdout, QStringLiteral("Použitie: kelmorra [--help | --version]\n"
                                 "\n"
                                 "Kelmorra, slovenský kalendár: dnešné meniny, veľké dni a pripomienky udalostí\n"
                                 "ľudí z vašej databázy. Spustite ho bez argumentov v priečinku s jeho údajmi\n"
                                 "(ndata.dat, nastav.dat, ...); kelmorra-launch taký priečinok pripraví.\n"
                                 "\n"
                                 "Voľby:\n"
                                 "  -h, --help     %1\n"
                                 "  -v, --version  %2\n")
                      .arg(help.description(), version.description()));
    return 0;
}
