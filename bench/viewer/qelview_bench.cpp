// Opens settings files in the viewer's window on Qt's offscreen platform and prints how long it
// takes until the outline is painted, and the peak memory:
//   - a file of 1,000,000 items, fully expanded, against the same file put into an
//     item-at-a-time QTreeWidget (each item inserted into the live view as it is found, then
//     expandAll), in the same run;
//   - a chain 1,000,000 levels deep;
//   - Find on the file of 1,000,000 items: typing a text (which counts every match and selects
//     the first) against a plain case-sensitive scan of every caption in the same run, then Next;
//   - File, Compare With on the file of 1,000,000 items against a copy with one line in a hundred
//     changed, and against an unrelated file of as many items (every caption different), both
//     against the single open above in the same run;
//   - a small file, painted how many milliseconds after the start of a fresh process;
//   - a file whose first line is 200 MB long, opened, scrolled to the caption's far end, painted
//     and copied, against a file of the same two items with short captions, in the same run.
// Usage: qelview_bench [items]   (QT_QPA_PLATFORM=offscreen is set when unset)
#include "chain_text.h"
#include "comparison_outline.h"
#include "framework/application.h"
#include "main.h"
#include "outline_builder.h"
#include "process_memory.h"
#include "temp_dir.h"
#include "tree_nodes.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Mb(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Peak resident memory of this process in MB since the last ResetPeakResident. Memory the
// allocator kept after an earlier phase counts as resident, so the phases run from the smallest to
// the largest.
double PeakMb() {
    return Mb(qel::test::PeakResidentBytes());
}

// A settings file shaped like a large real one: groups of sections of keys, three levels below
// the root, items lines in all. Every caption below the root starts with tag.
std::string WideFile(const std::string& path, long items, std::string_view tag = {}) {
    std::ofstream out(path, std::ios::binary);
    long written = 1;
    out << "1:Settings\r\n";
    for (long group = 0; written < items; ++group) {
        out << "2:" << tag << "Group " << group << "\r\n";
        ++written;
        for (int section = 0; section < 10 && written < items; ++section) {
            out << "3:" << tag << "Section " << group << '.' << section << "\r\n";
            ++written;
            for (int key = 0; key < 98 && written < items; ++key, ++written)
                out << "4:" << tag << "Key " << key << " = value " << group * 1000 + key << "\r\n";
        }
    }
    return path;
}

// A copy of the file at from with one line in a hundred changed (a word appended).
std::string ChangedCopy(const std::string& from, const std::string& path) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number % 100 == 0)
            line += " changed";
        out << line << "\r\n";
    }
    return path;
}

// A chain: "Item 1" is the root and each later item nests under the one before.
std::string ChainFile(const std::string& path, long items) {
    qel::test::WriteFile(path, qel::test::ChainText(static_cast<std::size_t>(items), "\r\n"));
    return path;
}

// The root's caption is one line of bytes "abcdefghij..." of captionBytes, with one child.
std::string LongCaptionFile(const std::string& path, long captionBytes) {
    std::ofstream out(path, std::ios::binary);
    out << "1:";
    const std::string chunk = [] {
        std::string text;
        for (int i = 0; i < 100'000; ++i)
            text += "abcdefghij";
        return text;
    }();
    for (long left = captionBytes; left > 0; left -= static_cast<long>(chunk.size()))
        out << std::string_view(chunk).substr(0, static_cast<std::size_t>(left));
    out << "\n2:child\n";
    return path;
}

void Paint(QWidget& widget) {
    widget.repaint();
    QApplication::processEvents();
}

struct Figures {
    double loadBuildMs;
    double expandMs;
    double paintMs;
    double peakMb;
    [[nodiscard]] double TotalMs() const { return loadBuildMs + expandMs + paintMs; }
};

// The Open command's work after the dialog, timed in its parts.
Figures OpenInWindow(TFrmMain& window, const std::string& path) {
    qel::test::ResetPeakResident();
    const auto start = Clock::now();
    qel::TStringList lines;
    lines.LoadFromFile(path);
    auto nodes = std::make_shared<qel::TTreeNodes>();
    qel::BuildOutline(lines, *nodes);
    window.tvSettings()->Items().Show(std::move(nodes));
    const double built = MsSince(start);
    window.tvSettings()->FullExpand();
    window.tvSettings()->selectionModel()->clear();
    const double expanded = MsSince(start);
    Paint(*window.tvSettings());
    const double painted = MsSince(start);
    return {built, expanded - built, painted - expanded, PeakMb()};
}

// The baseline: the same file read by the same core, each item then inserted into a live
// QTreeWidget one at a time, in file order, and the whole tree expanded.
Figures OpenInTreeWidget(QTreeWidget& tree, const std::string& path) {
    qel::test::ResetPeakResident();
    const auto start = Clock::now();
    qel::TStringList lines;
    lines.LoadFromFile(path);
    qel::TTreeNodes nodes;
    qel::BuildOutline(lines, nodes);
    std::vector<QTreeWidgetItem*> items(nodes.Count());
    for (qel::TTreeNode node = 0; node < nodes.Count(); ++node) {
        const std::string_view caption = nodes.Caption(node);
        const QString text =
            QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
        const qel::TTreeNode parent = nodes.Parent(node);
        if (parent == qel::kNoNode) {
            items[node] = new QTreeWidgetItem(&tree, QStringList{text});
        } else {
            items[node] = new QTreeWidgetItem(items[parent], QStringList{text});
        }
    }
    const double built = MsSince(start);
    tree.expandAll();
    const double expanded = MsSince(start);
    Paint(tree);
    const double painted = MsSince(start);
    return {built, expanded - built, painted - expanded, PeakMb()};
}

// Find in the window on the outline it shows: texts with many, few and no matches.
void BenchFind(TFrmMain& window) {
    const qel::TTreeNodes& nodes = window.tvSettings()->Items().Items();
    qel::viewer::TFindBar* bar = window.FindBar();
    window.Find1Click();
    for (const std::string_view text : {"value 1234", "Key 97 = value 99", "no such text"}) {
        auto start = Clock::now();
        std::size_t baselineMatches = 0;
        for (qel::TTreeNode node = 0; node < nodes.Count(); ++node) {
            if (nodes.Caption(node).find(text) != std::string_view::npos)
                ++baselineMatches;
        }
        const double baseline = MsSince(start);

        start = Clock::now();
        bar->Text()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        const double typed = MsSince(start);
        const QString counted = bar->Notice();

        constexpr int kPresses = 50;
        double slowest = 0;
        start = Clock::now();
        for (int press = 0; press < kPresses; ++press) {
            const auto one = Clock::now();
            bar->FindNext();
            Paint(*window.tvSettings());
            slowest = std::max(slowest, MsSince(one));
        }
        const double next = MsSince(start) / kPresses;
        std::printf("  find \"%s\": %s (the plain scan found %zu)\n"
                    "    typed, every match counted and the first selected: %.1f ms; plain "
                    "case-sensitive scan of every caption: %.1f ms (ratio %.1fx)\n"
                    "    Next with the view painted: %.2f ms on average, %.2f ms at most\n",
                    std::string(text).c_str(), counted.toUtf8().constData(), baselineMatches, typed,
                    baseline, typed / baseline, next, slowest);
    }
    bar->Close();
}

// File, Compare With's work after the dialog (oldPath open already): the new file read and built,
// compared, shown, expanded and painted; the whole as one figure.
double CompareInWindow(TFrmMain& window, const std::string& oldPath, const std::string& newPath,
                       const char* what) {
    window.OpenFile(oldPath);
    // CompareFiles reads the old file again: that read and build, timed on their own, are taken
    // off the figure returned.
    double oldMs = 0;
    {
        const auto start = Clock::now();
        qel::viewer::TOpenDocument again;
        again.Load(oldPath);
        oldMs = MsSince(start);
    }
    // The peak counts from what is in use when the comparison starts, as in a program that has
    // just opened the old file, not from what the runs before freed and the allocator kept.
    const double retainedMb = Mb(qel::test::ResidentBytes());
    qel::test::ReturnFreedHeap();
    const double inUseMb = Mb(qel::test::ResidentBytes());
    qel::test::ResetPeakResident();
    const auto start = Clock::now();
    window.CompareFiles(oldPath, newPath);
    Paint(*window.tvSettings());
    const double total = MsSince(start);
    const qel::TComparisonOutline* comparison = window.Comparison();
    std::printf("  %-28s %.1f ms (of which reading the old file again ~%.1f ms); %zu items, %zu "
                "removed, %zu added, %zu changed; peak %.1f MB (from %.1f MB resident before, "
                "%.1f MB with the freed heap kept)\n",
                what, total, oldMs, comparison != nullptr ? comparison->Nodes()->Count() : 0,
                comparison != nullptr ? comparison->Diff().RemovedCount() : 0,
                comparison != nullptr ? comparison->Diff().AddedCount() : 0,
                comparison != nullptr ? comparison->Diff().ChangedCount() : 0, PeakMb(), inUseMb,
                retainedMb);
    return total - oldMs;
}

void Print(const char* what, const Figures& f) {
    std::printf("  %-28s load+build %7.1f ms, expand %7.1f ms, paint %6.1f ms: %8.1f ms; "
                "peak %6.1f MB\n",
                what, f.loadBuildMs, f.expandMs, f.paintMs, f.TotalMs(), f.peakMb);
}

// The child process of the start-up figure: the viewer's start-up sequence, the small file
// opened, the window painted; prints the milliseconds since main began.
int StartSmall(int argc, char* argv[], const std::string& path) {
    const auto start = Clock::now();
    qel::framework::TApplication application(argc, argv);
    application.Initialize();
    application.CreateForm(FrmMain);
    FrmMain->show();
    qel::TStringList lines;
    lines.LoadFromFile(path);
    FrmMain->BuildOutline(lines);
    Paint(*FrmMain);
    std::printf("%.1f\n", MsSince(start));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::string(argv[1]) == "--start-small")
        return StartSmall(argc, argv, argv[2]);

    const long items = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1'000'000;
    qel::framework::TApplication application(argc, argv);
    application.Initialize();
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string wide = WideFile(folder + "/wide.QEL", items);
    const std::string chain = ChainFile(folder + "/chain.QEL", items);
    const std::string small = WideFile(folder + "/small.QEL", 200);

    std::printf("qelview_bench: %ld items, offscreen platform, %d cores\n", items,
                QThread::idealThreadCount());
    std::printf("RSS with Qt started, before any file: %.1f MB; peaks below are of the whole "
                "process\n",
                Mb(qel::test::ResidentBytes()));

    Figures ours{};
    {
        TFrmMain window;
        window.show();
        Paint(window);
        ours = OpenInWindow(window, wide);
        Print("window (wide file)", ours);
        const Figures again = OpenInWindow(window, wide);
        Print("window, opened again", again);
        BenchFind(window);
    }
    {
        TFrmMain window;
        window.show();
        Paint(window);
        const std::string changed = ChangedCopy(wide, folder + "/wide-changed.QEL");
        const double comparedMs =
            CompareInWindow(window, wide, changed, "compare (1% lines changed)");
        std::printf("  ratio compare (less the old file's read) / one open: %.1fx\n",
                    comparedMs / ours.TotalMs());
        const std::string unrelated = WideFile(folder + "/wide-unrelated.QEL", items, "Other ");
        CompareInWindow(window, wide, unrelated, "compare (unrelated files)");
    }
    {
        TFrmMain window;
        window.show();
        Paint(window);
        const Figures deep = OpenInWindow(window, chain);
        Print("window (chain)", deep);
        const std::size_t chainItems = window.tvSettings()->Items().Items().Count();
        // A chain of n items has levels 0 to n - 1; the view expands no deeper than its bound.
        const long long deepestExpanded = std::min<long long>(
            static_cast<long long>(chainItems) - 2, qel::outline_view::kMaxExpandedLevel - 1);
        std::printf("  %-28s %zu items, levels 0 to %lld expanded\n", "window (chain)", chainItems,
                    deepestExpanded);
        // Scrolled to the deepest shown level: every row there draws thousands of ancestor lines.
        window.tvSettings()->scrollTo(window.tvSettings()->model()->index(0, 0));
        const auto start = Clock::now();
        QModelIndex deepest = window.tvSettings()->model()->index(0, 0);
        int level = 0;
        for (; level < qel::outline_view::kMaxExpandedLevel; ++level) {
            const QModelIndex child = window.tvSettings()->model()->index(0, 0, deepest);
            if (!child.isValid())
                break;
            deepest = child;
        }
        window.tvSettings()->scrollTo(deepest);
        Paint(*window.tvSettings());
        std::printf("  %-28s scrolled to level %d and painted in %.1f ms\n", "window (chain)",
                    level, MsSince(start));
    }

    Figures widget{};
    {
        QTreeWidget tree;
        tree.setHeaderHidden(true);
        tree.setUniformRowHeights(true);
        tree.resize(639, 416);
        tree.show();
        Paint(tree);
        widget = OpenInTreeWidget(tree, wide);
        Print("QTreeWidget baseline", widget);
        const auto start = Clock::now();
        tree.clear();
        std::printf("  %-28s teardown %.1f ms\n", "QTreeWidget baseline", MsSince(start));
    }
    std::printf("  ratio baseline / window: %.1fx\n", widget.TotalMs() / ours.TotalMs());

    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QProcess child;
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--start-small"), QString::fromStdString(small)});
        child.waitForReadyRead(10000);
        const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const double inProcess = child.readAllStandardOutput().trimmed().toDouble();
        child.waitForFinished(10000);
        std::printf("  small file (200 items) painted: %.1f ms after process start, %.1f ms "
                    "after main\n",
                    wall, inProcess);
        best = std::min(best, wall);
    }
    std::printf("  small file best: %.1f ms\n", best);

    // One open of each in a fresh window; the figures of the long caption against the short.
    const auto openScrollCopy = [](const std::string& path, const char* what) {
        TFrmMain window;
        window.show();
        Paint(window);
        const Figures opened = OpenInWindow(window, path);
        Print(what, opened);
        const auto start = Clock::now();
        QScrollBar* bar = window.tvSettings()->horizontalScrollBar();
        bar->setValue(bar->maximum());
        Paint(*window.tvSettings());
        const double scrolled = MsSince(start);
        window.CopytoClipboard1Click();
        const double copied = MsSince(start) - scrolled;
        std::printf("  %-28s scrolled to the far end and painted %.1f ms, copied %.1f ms\n", what,
                    scrolled, copied);
        return opened.TotalMs() + scrolled + copied;
    };
    const double shortCaption = openScrollCopy(LongCaptionFile(folder + "/short-caption.QEL", 10),
                                               "window (short caption)");
    const double longCaption = openScrollCopy(
        LongCaptionFile(folder + "/long-caption.QEL", 200'000'000), "window (200 MB caption)");
    std::printf("  ratio 200 MB caption / short caption: %.1fx\n", longCaption / shortCaption);
    return 0;
}
