#include "command_line.h"

#include "errors.h"
#include "help_switch.h"
#include "os/file_names.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <string>
#include <string_view>

namespace qel::viewer {

namespace {

// Qt's own options, which QApplication takes out of the command line itself; those in the first
// list take a value.
constexpr const char* kQtOptionsWithValue[] = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "geometry",
                                               "qwindowtitle",
                                               "title",
                                               "qwindowicon",
                                               "icon",
                                               "session",
                                               "style",
                                               "stylesheet",
                                               "display",
                                               "name",
                                               "qmljsdebugger"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "sync",
                                    "nograb",  "dograb",      "testability"};

QString Usage(const QString& program) {
    return QStringLiteral("Usage: %1 [options] [FILE | OLD NEW]\n").arg(program);
}

// What wrong usage prints: the complaint, a sentence, then the usage line. The complaint may quote
// an argument; its control bytes are written escaped, so that they cannot act on the terminal.
QString Misuse(const QString& program, const QString& complaint) {
    // The argument's own bytes (file_names.h), escaped, and back to characters.
    const std::string escaped = qel::EscapeControlBytes(qel::os::ArgumentFileName(complaint));
    return program + QStringLiteral(": ") + qel::os::ArgumentText(escaped.c_str()) + u'\n' +
           Usage(program);
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    const QString program = QStringLiteral("qelview");
    // Options are plain ASCII; the file name comes back exactly as it was given.
    QStringList arguments;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        // The system's own help switch (Windows' /?) asks for the help as --help does.
        const bool help = i > 0 && !optionsEnded && qel::IsSystemHelpSwitch(argv[i]);
        optionsEnded = optionsEnded || (i > 0 && std::string_view(argv[i]) == "--");
        arguments.push_back(help ? QStringLiteral("--help") : qel::os::ArgumentText(argv[i]));
    }
    if (arguments.isEmpty())
        arguments.push_back(program);

    QCommandLineParser parser;
    // Qt's options are written with a single dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Shows a settings file (.QEL) as a fully expanded, read-only outline.\n"
                       "Given two files, shows how NEW differs from OLD as one merged outline.\n"
                       "A file dropped on the window opens the same way; two dropped files are\n"
                       "compared, the first as OLD."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The settings file to open at start."),
                                 QStringLiteral("[FILE | OLD NEW]"));
    parser.addPositionalArgument(QStringLiteral("OLD NEW"),
                                 QStringLiteral("Two settings files to compare at start."),
                                 QStringLiteral(""));

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Misuse;
        // Qt's complaints are sentences: "Unknown option 'bogus'."
        result.output = Misuse(program, parser.errorText());
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // Qt's help names the program by its path; this one says qelview wherever it lies.
        QString text = parser.helpText();
        const qsizetype firstLineEnd = text.indexOf(u'\n');
        text.replace(0, firstLineEnd + 1, Usage(program));
        result.output =
            text + QStringLiteral("\nQt's own options, such as -platform and -style, are "
                                  "accepted as well.\n");
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.output = program + u' ' + QStringLiteral(QEL_VERSION) + u'\n';
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 2) {
        result.action = CommandLine::Action::Misuse;
        result.output =
            Misuse(program, QStringLiteral("At most two FILEs can be given (OLD NEW to compare)."));
        return result;
    }
    if (!files.isEmpty())
        result.file = qel::os::ArgumentFileName(files.front());
    if (files.size() == 2)
        result.newFile = qel::os::ArgumentFileName(files.back());
    return result;
}

} // namespace qel::viewer
