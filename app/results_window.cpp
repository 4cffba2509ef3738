// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "app/run_results_reader.h"
#include "app/seed_table_model.h"

namespace {

// Reads run results on a worker thread and draws them as one tab per chart and, for an arena run,
// a table of the games by seed. Open starts the thread; its finished signal brings control back to
// the UI thread, where Show takes the results over. Show rebuilds the tabs and the table, and
// BuildCharts refills the chart views then and whenever the scale or the palette changes. Charts
// and table read the same constant results, which the table's model co-owns.
struct Loaded {
    RunResults results;
    QString error;
    bool ok = false;
};

// Ranges (1, 1) and (3, 5) come out as "1 3..5".
QString SeedRanges(const std::vector<std::pair<long long, long long>>& ranges)
{
    QStringList parts;
    for (const auto& [lo, hi] : ranges) {
        // Tested before a range is added: exactly 20 ranges are listed in full, and a 21st turns
        // into the ellipsis.
        if (parts.size() == 20) {
            parts << QStringLiteral("…");
            break;
        }
        parts << (lo == hi ? QString::number(lo) : QStringLiteral("%1..%2").arg(lo).arg(hi));
    }
    return parts.join(QStringLiteral(" "));
}

}  // namespace

ResultsWindow::ResultsWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("运行结果"));
    resize(900, 620);
    auto* layout = new QVBoxLayout(this);
    about_ = new QLabel(this);
    about_->setWordWrap(true);
    about_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(about_);
    logScale_ = new QCheckBox(tr("行数用对数刻度(&L)"), this);
    logScale_->setVisible(false);
    connect(logScale_, &QCheckBox::toggled, this, &ResultsWindow::BuildCharts);
    layout->addWidget(logScale_);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 1);
}

ResultsWindow::~ResultsWindow()
{
    // A closed window's reader still finishes; the results then go nowhere.
    if (loader_) {
        // Destroying a QThread that still runs ends the program, so closing blocks here until the
        // read is over. The finished handler has this window as its context and is dropped along
        // with it.
        loader_->wait();
        delete loader_;
    }
}

void ResultsWindow::Open(const QStringList& files)
{
    const QString first = files.value(0);
    about_->setText(tr("正在读取 %1 …").arg(QFileInfo(first).fileName()));
    setWindowTitle(tr("运行结果 - %1").arg(QFileInfo(first).fileName()));
    // Owned by both lambdas, so it outlives whichever ends first. The worker fills it and the UI
    // thread reads it only after finished, so it needs no lock.
    auto loaded = std::make_shared<Loaded>();
    loader_ = QThread::create([files, loaded] { loaded->ok = ReadRunResults(files, loaded->results, loaded->error); });
    connect(loader_, &QThread::finished, this, [this, loaded] {
        // The signal is sent from the thread just before it ends; waiting lets it end fully before
        // it is deleted. loader_ is cleared before any signal goes out, so Loading() is already
        // false for whoever handles loaded() or refused().
        loader_->wait();
        loader_->deleteLater();
        loader_ = nullptr;
        // A refused file leaves the tabs and results shown before as they were.
        if (!loaded->ok) {
            about_->setText(loaded->error);
            emit refused(loaded->error);
            return;
        }
        Show(std::move(loaded->results));
    });
    loader_->start();
}

void ResultsWindow::Show(RunResults results)
{
    // The old table's model holds its own reference to the previous results, so they stay valid
    // until that table is deleted below.
    results_ = std::make_shared<const RunResults>(std::move(results));
    const RunResults& r = *results_;
    setWindowTitle(tr("运行结果 - %1").arg(QString::fromStdString(r.title)));
    if (r.kind == RunResults::Kind::Tune) {
        QString text = tr("%1：调优日志，%n 代", nullptr, static_cast<int>(r.generations.size()))
                           .arg(QString::fromStdString(r.title));
        if (r.tuneRuns > 1)
            text += tr("（日志里有 %n 次运行，这里是最后一次）", nullptr, r.tuneRuns);
        about_->setText(text);
    } else {
        QString text = tr("%1：%n 个种子", nullptr, static_cast<int>(r.expectedSeeds)).arg(QString::fromStdString(r.title));
        // Counts games, not seeds: three contestants with 100 games each make 300.
        int games = 0;
        for (const RunResults::Contestant& c : r.contestants)
            games += c.games;
        text += tr("，%n 位参赛者", nullptr, static_cast<int>(r.contestants.size()));
        text += tr("，共 %n 局", nullptr, games);
        if (!r.missingSeeds.empty())
            text += tr("。不完整：并非每位参赛者都下过的种子：%1").arg(SeedRanges(r.missingSeeds));
        about_->setText(text);
    }
    logScale_->setVisible(r.kind == RunResults::Kind::Arena);
    tabs_->clear();
    // QTabWidget::clear takes the pages out without deleting them, so the old views are deleted
    // here and the old table further down.
    for (auto& [name, view] : views_)
        delete view;
    views_.clear();
    for (const QString& name : ResultsCharts::Names(r)) {
        auto* view = new QChartView(tabs_);
        view->setRenderHint(QPainter::Antialiasing);
        views_[name] = view;
        tabs_->addTab(view, ResultsCharts::TabTitle(name));
    }
    // Until now each view holds only the empty chart it was created with; this puts in the real
    // ones.
    BuildCharts();
    // The model is a child of the table and goes with it, so its pointer only needs clearing. Both
    // stay null for a tuning log.
    delete table_;
    table_ = nullptr;
    model_ = nullptr;
    if (r.kind == RunResults::Kind::Arena) {
        table_ = new QTableView(tabs_);
        model_ = new SeedTableModel(results_, table_);
        table_->setModel(model_);
        table_->setSortingEnabled(true);
        table_->sortByColumn(0, Qt::AscendingOrder);
        table_->verticalHeader()->setVisible(false);
        table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        connect(table_, &QTableView::activated, this, &ResultsWindow::OpenRow);
        tabs_->addTab(table_, tr("按种子的对局"));
    }
    emit loaded();
}

ResultsCharts::Options ResultsWindow::ChartOptions() const
{
    ResultsCharts::Options o;
    o.logScale = logScale_->isChecked();
    o.dark = ResultsCharts::IsDark(palette());
    return o;
}

void ResultsWindow::BuildCharts()
{
    // The check box and a palette change can both call this before any results have arrived.
    if (!results_)
        return;
    const ResultsCharts::Options o = ChartOptions();
    for (auto& [name, view] : views_) {
        // setChart hands the previous chart back to the caller, so it has to be deleted here, once
        // the view has let go of it. A pointer got from Chart() is therefore good only until the
        // next rebuild.
        QChart* old = view->chart();
        view->setChart(ResultsCharts::Make(*results_, name, o));
        delete old;
    }
}

QChart* ResultsWindow::Chart(const QString& name) const
{
    const auto it = views_.find(name);
    return it == views_.end() ? nullptr : it->second->chart();
}

void ResultsWindow::OpenRow(const QModelIndex& index)
{
    if (!watch || !results_ || !index.isValid())
        return;
    // The table's rows follow its sorting, so the row is turned into a seed index before it is
    // used on the results.
    const size_t i = model_->SeedIndex(index.row());
    // A contestant's cell watches that contestant's game; elsewhere the winner's, or the first's on a tie.
    int c = model_->ContestantOf(index.column());
    if (c < 0)
        c = std::max(0, results_->Winner(i));
    // Without a winner the choice falls on contestant 0, who may not have played this seed; then
    // there is no game to open.
    if (results_->linesBySeed[static_cast<size_t>(c)][i] < 0)
        return;
    const long long seed = results_->seeds[i];
    watch(results_->FileOf(seed), seed, results_->contestants[static_cast<size_t>(c)].label);
}

void ResultsWindow::changeEvent(QEvent* event)
{
    // The charts follow the system's light or dark palette as it changes.
    if (event->type() == QEvent::PaletteChange)
        BuildCharts();
    QWidget::changeEvent(event);
}
