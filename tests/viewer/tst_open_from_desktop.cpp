// Opening a file from the desktop: named on the command line (qelview [FILE]), or dropped on the
// window. Both go the way of File, Open: the same outline, the same error box. Also what qelview
// prints for --help, --version and wrong usage, run as its own process without a display.
#include "child_process.h"
#include "command_line.h"
#include "framework/file_drop.h"
#include "main.h"
#include "viewer_test_support.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using qel::test::BoxSeen;
using qel::test::Dump;
using qel::viewer::CommandLine;

namespace {

const QByteArray kFile = "1:Printer\n2:Header\n3:Line 1\n2:Copies\n";
const QString kOutline = QStringLiteral("Printer+\n"
                                        "  Header+\n"
                                        "    Line 1\n"
                                        "  Copies\n");
// A name that is not valid UTF-8: e-acute in Latin-1.
const QByteArray kLatin1Name = "lat\xe9.QEL";
// Names in UTF-8 that a file can have on every system (on Windows, wide names).
const QByteArray kUnicodeNames[] = {"caf\xc3\xa9.QEL", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.QEL",
                                    "\xe8\xa8\xad\xe5\xae\x9a.QEL", "name with blanks.QEL"};

CommandLine Parse(const QList<QByteArray>& arguments) {
    std::vector<const char*> argv{"qelview"};
    for (const QByteArray& argument : arguments)
        argv.push_back(argument.constData());
    return qel::viewer::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The data a drag carries.
std::unique_ptr<QMimeData> UrlData(const QList<QByteArray>& encodedUrls) {
    auto data = std::make_unique<QMimeData>();
    QByteArray list;
    for (const QByteArray& url : encodedUrls)
        list += url + "\r\n";
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

// "file:///C:/..." for a Windows path.
QByteArray FileUrl(const QByteArray& path) {
    return (path.startsWith('/') ? "file://" : "file:///") + path.toPercentEncoding("/:");
}

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs qelview with arguments, without a display: neither DISPLAY, WAYLAND_DISPLAY nor a platform
// is set, so a window could not start.
Run RunQelview(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QELVIEW_PATH), arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Windows ends the lines of text output in CR LF.
    return {status, process.readAllStandardOutput().replace("\r\n", "\n"),
            process.readAllStandardError().replace("\r\n", "\n")};
}

} // namespace

class OpenFromDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void helpVersionAndMisuseNeedNoDisplay_data();
    void helpVersionAndMisuseNeedNoDisplay();
    void helpFitsEightyColumns();

    void fileFromTheCommandLineOpensThroughTheProgramsEntry_data();
    void fileFromTheCommandLineOpensThroughTheProgramsEntry();
    void fileFromTheCommandLineShowsItsOutline_data();
    void fileFromTheCommandLineShowsItsOutline();
    void missingFileFromTheCommandLineIsReported_data();
    void missingFileFromTheCommandLineIsReported();
    void nextOpenOffersTheFileFromTheCommandLine();

    void dragIsAcceptedForOneOrTwoLocalFiles_data();
    void dragIsAcceptedForOneOrTwoLocalFiles();
    void refusedDropOpensNothing_data();
    void refusedDropOpensNothing();
    void dropsReachTheWindow();
    void droppedFileOpens_data();
    void droppedFileOpens();
    void droppedFolderIsReported();

    void reloadRereadsTheFileOpenedEachWay_data();
    void reloadRereadsTheFileOpenedEachWay();

private:
    [[nodiscard]] QByteArray Path(const QByteArray& name) const {
        return QFile::encodeName(dir_.path()) + '/' + name;
    }
    // What a drag of kind carries (dragIsAcceptedForOneLocalFileOnly_data names the kinds).
    [[nodiscard]] std::unique_ptr<QMimeData> DragData(const QString& kind) const;
    // Sends a drag of data into the middle of the window; whether the window accepts it.
    bool DragEnters(const QMimeData& data);
    // Drops data in the middle of the window; whether the window accepts the drop.
    bool Drop(const QMimeData& data);

    QTemporaryDir dir_;
    QString startFolder_;
    std::unique_ptr<TFrmMain> window_;
};

void OpenFromDesktopTest::initTestCase() {
    QVERIFY(dir_.isValid());
    startFolder_ = QDir::currentPath();
    qel::test::WriteFile(QFile::decodeName(Path("good.QEL")), kFile);
    QDir(dir_.path()).mkdir(QStringLiteral("folder.QEL"));
    for (const QByteArray& name : kUnicodeNames)
        qel::test::WriteFile(dir_.filePath(QString::fromUtf8(name)), kFile);
    // Written by its bytes: a QString could not name it.
    FILE* latin1 = std::fopen(Path(kLatin1Name).constData(), "wb");
    QVERIFY(latin1 != nullptr);
    std::fputs(kFile.constData(), latin1);
    std::fclose(latin1);
}

void OpenFromDesktopTest::cleanupTestCase() {
    // QTemporaryDir goes by names as characters and could not remove this one.
    std::remove(Path(kLatin1Name).constData());
}

void OpenFromDesktopTest::init() {
    window_ = qel::test::ShowMainWindow();
    QVERIFY(window_);
}

void OpenFromDesktopTest::cleanup() {
    window_.reset();
    QDir::setCurrent(startFolder_);
}

void OpenFromDesktopTest::commandLine_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("output");
    const auto run = static_cast<int>(CommandLine::Action::Run);
    const auto help = static_cast<int>(CommandLine::Action::Help);
    const auto version = static_cast<int>(CommandLine::Action::Version);
    const auto misuse = static_cast<int>(CommandLine::Action::Misuse);
    using Args = QList<QByteArray>;
    QTest::newRow("nothing") << Args{} << run << QByteArray() << "";
    QTest::newRow("one file") << Args{"a.QEL"} << run << QByteArray("a.QEL") << "";
    QTest::newRow("bytes kept") << Args{kLatin1Name} << run << kLatin1Name << "";
    QTest::newRow("after --") << Args{"--", "-dash.QEL"} << run << QByteArray("-dash.QEL") << "";
    // Windows' help switch; here a path like any other.
    QTest::newRow("/? is a path") << Args{"/?"} << run << QByteArray("/?") << "";
    QTest::newRow("Qt's options let through")
        << Args{"-platform", "offscreen", "-style", "fusion", "-reverse", "a.QEL"} << run
        << QByteArray("a.QEL") << "";
    QTest::newRow("--help") << Args{"--help"} << help << QByteArray() << "Usage: qelview";
    QTest::newRow("-h") << Args{"-h"} << help << QByteArray() << "[FILE | OLD NEW]";
    QTest::newRow("--version") << Args{"--version"} << version << QByteArray()
                               << "qelview " QEL_VERSION;
    QTest::newRow("-v with a file") << Args{"a.QEL", "-v"} << version << QByteArray() << "qelview";
    // Wrong usage: a sentence, as qeloutline's complaints are, then the usage line.
    const QString usage = QStringLiteral("\nUsage: qelview [options] [FILE | OLD NEW]\n");
    QTest::newRow("unknown option")
        << Args{"--bogus"} << misuse << QByteArray() << "qelview: Unknown option 'bogus'." + usage;
    // Two are compared (tst_compare.cpp); three are too many.
    QTest::newRow("three files")
        << Args{"a.QEL", "b.QEL", "c.QEL"} << misuse << QByteArray()
        << "qelview: At most two FILEs can be given (OLD NEW to compare)." + usage;
    QTest::newRow("Qt option without its value")
        << Args{"-platform"} << misuse << QByteArray()
        << "qelview: Missing value after '-platform'." + usage;
    // An argument's control bytes cannot act on the terminal.
    QTest::newRow("control bytes in an option")
        << Args{"--\x1b[2J\x7f"} << misuse << QByteArray()
        << "qelview: Unknown option '\\x1b[2J\\x7f'." + usage;
}

void OpenFromDesktopTest::commandLine() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(int, action);
    QFETCH(QByteArray, file);
    QFETCH(QString, output);
    const CommandLine parsed = Parse(arguments);
    QCOMPARE(static_cast<int>(parsed.action), action);
    QCOMPARE(parsed.file.has_value(), !file.isEmpty());
    if (parsed.file)
        QCOMPARE(QByteArray::fromStdString(*parsed.file), file);
    // Nothing to print for a run; part of the text for the others.
    if (output.isEmpty())
        QCOMPARE(parsed.output, QString());
    else
        QVERIFY2(parsed.output.contains(output), qPrintable(parsed.output));
}

void OpenFromDesktopTest::helpVersionAndMisuseNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QByteArray("qelview " QEL_VERSION "\n") << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0
                            << QByteArray("Usage: qelview [options] [FILE | OLD NEW]\n")
                            << QByteArray();
    QTest::newRow("Qt's option and --version")
        << QStringList{"-platform", "xcb", "--version"} << 0
        << QByteArray("qelview " QEL_VERSION "\n") << QByteArray();
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << QByteArray()
        << QByteArray("qelview: Unknown option 'bogus'.\nUsage: qelview [options] [FILE | OLD "
                      "NEW]\n");
    QTest::newRow("three files") << QStringList{"a.QEL", "b.QEL", "c.QEL"} << 2 << QByteArray()
                                 << QByteArray("qelview: At most two FILEs can be given (OLD NEW "
                                               "to compare).\nUsage: qelview [options] [FILE | "
                                               "OLD NEW]\n");
}

void OpenFromDesktopTest::helpVersionAndMisuseNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const Run run = RunQelview(arguments);
    QCOMPARE(run.status, status);
    // The first line of help, or the whole of the version; the usage line ends what goes wrong.
    if (out.isEmpty())
        QCOMPARE(run.out, QByteArray());
    else
        QVERIFY2(run.out.startsWith(out), run.out.constData());
    if (err.isEmpty())
        QCOMPARE(run.err, QByteArray());
    else
        QVERIFY2(run.err.endsWith(err), run.err.constData());
    if (arguments.contains(QStringLiteral("--help")))
        QVERIFY(run.out.contains("--version"));
}

void OpenFromDesktopTest::helpFitsEightyColumns() {
    // A console 80 columns wide (Windows' default) wraps a full line before its end.
    const QString help = Parse({"--help"}).output;
    const QStringList lines = help.split(u'\n');
    QVERIFY(lines.size() > 5);
    for (const QString& line : lines)
        QVERIFY2(line.size() <= 79, qPrintable(line));
}

void OpenFromDesktopTest::fileFromTheCommandLineOpensThroughTheProgramsEntry_data() {
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<bool>("fromItsFolder");
    QTest::addColumn<QString>("shown");
    // What the window shows, then in which order: the window first, then the outline or the box.
    const QString window = QStringLiteral("window: QEL Viewer\n");
    const QString outline = window + kOutline + QStringLiteral("order: window, outline\n");
    QTest::newRow("full path") << Path("good.QEL") << false << outline;
    QTest::newRow("relative to the current folder") << QByteArray("good.QEL") << true << outline;
    QTest::newRow("name that is not UTF-8, relative") << kLatin1Name << true << outline;
    QTest::newRow("missing, relative")
        << QByteArray("missing.QEL") << true
        << window + QStringLiteral("box: Cannot open file ") + dir_.path() +
               QStringLiteral("/missing.QEL.\norder: window, box\n");
}

void OpenFromDesktopTest::fileFromTheCommandLineOpensThroughTheProgramsEntry() {
    QFETCH(QByteArray, argument);
    QFETCH(bool, fromItsFolder);
    QFETCH(QString, shown);
    // qelview's main() in a process of its own, started from the file's folder or from elsewhere;
    // it prints what its window showed (qelview_observer.cpp).
    const QByteArray folder = fromItsFolder ? QFile::encodeName(dir_.path()) : QByteArray("/");
    const qel::test::ChildOutcome run =
        qel::test::RunProgram(QELVIEW_OBSERVED_PATH, {argument.toStdString()},
                              [folder] { return ::chdir(folder.constData()) == 0; });
    QVERIFY2(run.exitCode == 0, run.Describe().c_str());
    QCOMPARE(QString::fromStdString(run.out), shown);
}

void OpenFromDesktopTest::fileFromTheCommandLineShowsItsOutline_data() {
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<bool>("fromItsFolder");
    QTest::newRow("full path") << QByteArray("good.QEL") << false;
    QTest::newRow("relative to the current folder") << QByteArray("good.QEL") << true;
    QTest::newRow("relative with ..") << QByteArray("folder.QEL/../good.QEL") << true;
    QTest::newRow("name that is not UTF-8") << kLatin1Name << false;
    QTest::newRow("name that is not UTF-8, relative") << kLatin1Name << true;
    for (const QByteArray& name : kUnicodeNames)
        QTest::newRow(name.constData()) << name << false;
}

void OpenFromDesktopTest::fileFromTheCommandLineShowsItsOutline() {
    QFETCH(QByteArray, argument);
    QFETCH(bool, fromItsFolder);
    if (fromItsFolder)
        QVERIFY(QDir::setCurrent(dir_.path()));
    const QByteArray path = fromItsFolder ? argument : Path(argument);
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    window_->OpenFileFromCommandLine(path.toStdString());
    QVERIFY2(!box->shown, qPrintable(box->text));
    QCOMPARE(Dump(*window_->tvSettings()), kOutline);
    QVERIFY(!window_->tvSettings()->selectionModel()->hasSelection());
    QVERIFY(window_->isVisible());
    QVERIFY(window_->tvSettings()->hasFocus());
}

void OpenFromDesktopTest::missingFileFromTheCommandLineIsReported_data() {
    QTest::addColumn<QByteArray>("argument");
    // Run from a current folder that has been removed since.
    QTest::addColumn<bool>("folderGone");
    // The box's text, {dir} standing for the test's folder.
    QTest::addColumn<QString>("shown");
    QTest::newRow("relative") << QByteArray("missing.QEL") << false
                              << QStringLiteral("Cannot open file {dir}/missing.QEL.");
    // The byte that is not UTF-8 shows as U+FFFD, not left out.
    QTest::newRow("name that is not UTF-8")
        << QByteArray("miss\xe9.QEL") << false
        << QStringLiteral("Cannot open file {dir}/miss\ufffd.QEL.");
    // A name that cannot be made absolute shows as given; a blank ends the message, so no full
    // stop follows, as in qeloutline's message.
    QTest::newRow("empty name") << QByteArray("") << false << QStringLiteral("Cannot open file ");
    QTest::newRow("relative, current folder removed")
        << QByteArray("rel.QEL") << true << QStringLiteral("Cannot open file rel.QEL.");
    QTest::newRow("relative with .., current folder removed")
        << QByteArray("../rel.QEL") << true << QStringLiteral("Cannot open file ../rel.QEL.");
    QTest::newRow("full path, current folder removed")
        << QByteArray("{dir}/missing.QEL") << true
        << QStringLiteral("Cannot open file {dir}/missing.QEL.");
}

void OpenFromDesktopTest::missingFileFromTheCommandLineIsReported() {
    QFETCH(QByteArray, argument);
    QFETCH(bool, folderGone);
    QFETCH(QString, shown);
    window_->OpenFileFromCommandLine(Path("good.QEL").toStdString());
    QTemporaryDir gone;
    QVERIFY(QDir::setCurrent(folderGone ? gone.path() : dir_.path()));
    if (folderGone)
        QVERIFY(QDir().rmdir(gone.path()));
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    argument.replace("{dir}", QFile::encodeName(dir_.path()));
    window_->OpenFileFromCommandLine(argument.toStdString());
    QVERIFY(box->shown);
    // The full path, as File, Open shows it, where there is one; never a library's own text.
    QCOMPARE(box->text, shown.replace(QStringLiteral("{dir}"), dir_.path()));
    QCOMPARE(box->title, QStringLiteral("Qelview"));
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(Dump(*window_->tvSettings()), kOutline);
    QVERIFY(window_->isVisible());
    // Back from the box, the keys go to the outline again.
    QTRY_VERIFY(window_->tvSettings()->hasFocus());
}

void OpenFromDesktopTest::nextOpenOffersTheFileFromTheCommandLine() {
    QVERIFY(QDir::setCurrent(dir_.path()));
    window_->OpenFileFromCommandLine("good.QEL");
    QString typed;
    QStringList files;
    QString folder;
    QVERIFY(qel::test::PressF3AndDrive(window_.get(), [&](QFileDialog* dialog) {
        typed = qel::test::TypedFileName(dialog);
        files = dialog->selectedFiles();
        folder = dialog->directory().absolutePath();
        qel::test::ClickCancel(dialog);
    }));
    QCOMPARE(typed, QStringLiteral("good.QEL"));
    QCOMPARE(files, QStringList{dir_.filePath(QStringLiteral("good.QEL"))});
    QCOMPARE(folder, QDir(dir_.path()).absolutePath());
}

bool OpenFromDesktopTest::DragEnters(const QMimeData& data) {
    const QPoint at = window_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    return enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
}

bool OpenFromDesktopTest::Drop(const QMimeData& data) {
    const QPoint at = window_->rect().center();
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    return drop.isAccepted();
}

std::unique_ptr<QMimeData> OpenFromDesktopTest::DragData(const QString& kind) const {
    const QByteArray good = Path("good.QEL");
    if (kind == u"file")
        return UrlData({FileUrl(good)});
    if (kind == u"localhost")
        return UrlData({"file://localhost" + good.toPercentEncoding("/")});
    if (kind == u"folder")
        return UrlData({FileUrl(Path("folder.QEL"))});
    if (kind == u"two")
        return UrlData({FileUrl(good), FileUrl(Path(kLatin1Name))});
    if (kind == u"same-twice")
        return UrlData({FileUrl(good), FileUrl(good)});
    if (kind == u"three")
        return UrlData({FileUrl(good), FileUrl(Path(kLatin1Name)), FileUrl(good)});
    if (kind == u"file-remote")
        return UrlData({FileUrl(good), "https://example.org/good.QEL"});
    if (kind == u"remote")
        return UrlData({"https://example.org/good.QEL"});
    if (kind == u"host")
        return UrlData({"file://server/share/good.QEL"});
    auto data = std::make_unique<QMimeData>();
    data->setText(kind == u"text" ? QStringLiteral("1:Root") : QFile::decodeName(good));
    return data;
}

void OpenFromDesktopTest::dragIsAcceptedForOneOrTwoLocalFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one local file") << "file" << true;
    QTest::newRow("one local file, host localhost") << "localhost" << true;
    QTest::newRow("a folder") << "folder" << true;
    QTest::newRow("two files, to compare") << "two" << true;
    QTest::newRow("the same file twice, to compare") << "same-twice" << true;
    QTest::newRow("three files") << "three" << false;
    QTest::newRow("a file and a remote address") << "file-remote" << false;
    QTest::newRow("remote address") << "remote" << false;
    QTest::newRow("file on another host") << "host" << false;
    QTest::newRow("plain text") << "text" << false;
    QTest::newRow("a path as plain text") << "path-text" << false;
}

void OpenFromDesktopTest::dragIsAcceptedForOneOrTwoLocalFiles() {
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    const std::unique_ptr<QMimeData> data = DragData(kind);
    QCOMPARE(DragEnters(*data), accepted);
    QCOMPARE(qel::framework::DroppedFiles(data.get()).has_value(), accepted);
}

void OpenFromDesktopTest::refusedDropOpensNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("three files") << "three";
    QTest::newRow("a file and a remote address") << "file-remote";
    QTest::newRow("remote address") << "remote";
    QTest::newRow("file on another host") << "host";
    QTest::newRow("a path as plain text") << "path-text";
}

void OpenFromDesktopTest::refusedDropOpensNothing() {
    // Refused as the drag enters; a drop that carries it all the same is refused too. Qt hands a
    // drop only to a widget that took the drag as it entered, so the drag enters with one file,
    // and the drop brings the data of kind. The files of "three files" hold kFile, so an open of
    // any of them would show its outline.
    QFETCH(QString, kind);
    const std::unique_ptr<QMimeData> data = DragData(kind);
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    QVERIFY(DragEnters(*DragData(QStringLiteral("file"))));
    QVERIFY(!Drop(*data));
    // Where the open of an accepted drop runs.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Dump(*window_->tvSettings()), QString());
    QCOMPARE(window_->Document().FileName(), std::string());
    QVERIFY2(!box->shown, qPrintable(box->text));
}

void OpenFromDesktopTest::dropsReachTheWindow() {
    // Qt hands a drag to the innermost widget under the pointer that takes drops: none of the
    // window's controls do, so wherever the drop lands, the window gets it.
    QVERIFY(window_->acceptDrops());
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        if (widget->window() == window_.get())
            QVERIFY2(!widget->acceptDrops(), qPrintable(widget->objectName()));
    }
}

void OpenFromDesktopTest::droppedFileOpens_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("settings file") << QByteArray("good.QEL");
    QTest::newRow("name that is not UTF-8") << kLatin1Name;
    for (const QByteArray& name : kUnicodeNames)
        QTest::newRow(name.constData()) << name;
}

void OpenFromDesktopTest::droppedFileOpens() {
    QFETCH(QByteArray, name);
    const auto data = UrlData({FileUrl(Path(name))});
    QVERIFY(DragEnters(*data));
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    Drop(*data);
    QTRY_COMPARE(Dump(*window_->tvSettings()), kOutline);
    QVERIFY(!box->shown);
}

void OpenFromDesktopTest::droppedFolderIsReported() {
    window_->OpenFileFromCommandLine(Path("good.QEL").toStdString());
    const auto data = UrlData({FileUrl(Path("folder.QEL"))});
    QVERIFY(DragEnters(*data));
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    Drop(*data);
    QTRY_VERIFY(box->shown);
    QCOMPARE(box->text, QStringLiteral("Cannot open file ") +
                            QDir::toNativeSeparators(dir_.filePath("folder.QEL")) + u'.');
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(Dump(*window_->tvSettings()), kOutline);
}

void OpenFromDesktopTest::reloadRereadsTheFileOpenedEachWay_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("File, Open") << "dialog" << QByteArray("reload.QEL");
    QTest::newRow("command line") << "argument" << QByteArray("reload.QEL");
    QTest::newRow("command line, name that is not UTF-8") << "argument" << QByteArray("r\xe9.QEL");
    QTest::newRow("drop") << "drop" << QByteArray("reload.QEL");
    QTest::newRow("drop, name that is not UTF-8") << "drop" << QByteArray("r\xe9.QEL");
}

void OpenFromDesktopTest::reloadRereadsTheFileOpenedEachWay() {
    QFETCH(QString, way);
    QFETCH(QByteArray, name);
    const QByteArray path = Path(name);
    const auto write = [&path](const QByteArray& text) {
        FILE* file = std::fopen(path.constData(), "wb");
        QVERIFY(file != nullptr);
        std::fputs(text.constData(), file);
        std::fclose(file);
    };
    // QTemporaryDir goes by names as characters and could not remove one that is not UTF-8.
    const auto removeFile = qScopeGuard([&path] { std::remove(path.constData()); });
    write("1:First\n");
    if (way == u"dialog") {
        QVERIFY(qel::test::PressF3AndDrive(window_.get(), [&](QFileDialog* dialog) {
            qel::test::TypeFileName(dialog, QFile::decodeName(path));
            qel::test::ClickOpen(dialog);
        }));
    } else if (way == u"argument") {
        window_->OpenFileFromCommandLine(path.toStdString());
    } else {
        const auto data = UrlData({FileUrl(path)});
        QVERIFY(DragEnters(*data));
        Drop(*data);
    }
    QTRY_COMPARE(Dump(*window_->tvSettings()), QStringLiteral("First\n"));
    QCOMPARE(QByteArray::fromStdString(window_->Document().FileName()), path);

    write("1:Second\n2:Child\n");
    const auto box = std::make_shared<BoxSeen>();
    qel::test::RecordNextBox(window_.get(), box);
    QTest::keyClick(window_.get(), Qt::Key_F5);
    QCOMPARE(Dump(*window_->tvSettings()), QStringLiteral("Second+\n  Child\n"));
    QVERIFY2(!box->shown, qPrintable(box->text));
    QCOMPARE(QByteArray::fromStdString(window_->Document().FileName()), path);
}

QEL_VIEWER_TEST_MAIN(OpenFromDesktopTest)
#include "tst_open_from_desktop.moc"
