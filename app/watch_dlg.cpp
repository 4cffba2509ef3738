// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/watch_dlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ai/linear_evaluator.h"
#include "ai/plugins.h"
#include "lab/safe_files.h"

// Both radio buttons have the dialog itself as parent, which makes them exclude each other without
// a button group. A change that moves one into a box of its own would let both be checked, and
// FromRun() looks at runChoice alone.
WatchDialog::WatchDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("观看一局"));
    auto* layout = new QVBoxLayout(this);

    runChoice = new QRadioButton(tr("竞技场的运行记录 (--jsonl, 或同一次运行的各部分文件)"), this);
    layout->addWidget(runChoice);
    auto* runRow = new QHBoxLayout;
    runFilesEdit = new QLineEdit(this);
    runFilesEdit->setPlaceholderText(tr("文件, 多个用 ; 分开"));
    auto* browseRun = new QPushButton(tr("浏览..."), this);
    runRow->addWidget(runFilesEdit, 1);
    runRow->addWidget(browseRun);
    layout->addLayout(runRow);
    gameCombo = new QComboBox(this);
    layout->addWidget(gameCombo);
    runProblem = new QLabel(this);
    runProblem->setWordWrap(true);
    layout->addWidget(runProblem);

    optionsChoice = new QRadioButton(tr("当前游戏选项"), this);
    layout->addWidget(optionsChoice);
    auto* form = new QFormLayout;
    seedSpin = new QSpinBox(this);
    // A QSpinBox holds an int, so its largest value is the limit here; every value in the range
    // converts to the spec's uint32_t unchanged.
    seedSpin->setRange(0, 2147483647);
    seedSpin->setValue(1);
    form->addRow(tr("种子:"), seedSpin);
    piecesSpin = new QSpinBox(this);
    piecesSpin->setRange(1, 1000000000);
    piecesSpin->setValue(1000);
    form->addRow(tr("步数上限:"), piecesSpin);
    evaluatorCombo = new QComboBox(this);
    // Each entry carries its kind as item data, which OptionsGame reads back, so the texts may
    // change freely. The key shown is 9 + k: kind 0 is F9, kind 1 is F10.
    for (int k = 0; k < kEvaluatorKinds; ++k) {
        const EvaluatorKind kind = static_cast<EvaluatorKind>(k);
        const QString name = QCoreApplication::translate("Evaluators", EvaluatorName(kind).c_str());
        evaluatorCombo->addItem(PluginSlots[k].loaded ? tr("%1 (插件, F%2)").arg(name).arg(9 + k)
                                                      : tr("%1 (内置, F%2)").arg(name).arg(9 + k),
                                k);
    }
    // The value -1 marks the weights file, as no kind is negative. This entry has to stay the last
    // one, because browsing for weights selects it by position.
    evaluatorCombo->addItem(tr("线性评估 (权重文件)"), -1);
    form->addRow(tr("算法:"), evaluatorCombo);
    auto* weightsRow = new QHBoxLayout;
    weightsEdit = new QLineEdit(this);
    auto* browseWeights = new QPushButton(tr("浏览..."), this);
    weightsRow->addWidget(weightsEdit, 1);
    weightsRow->addWidget(browseWeights);
    form->addRow(tr("权重文件:"), weightsRow);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browseRun, &QPushButton::clicked, this, [this] {
        const QStringList files = QFileDialog::getOpenFileNames(this, tr("运行记录"), QString(),
                                                                tr("运行记录 (*.jsonl);;所有文件 (*)"));
        if (!files.isEmpty()) {
            runFilesEdit->setText(files.join(QLatin1Char(';')));
            runChoice->setChecked(true);
            // Setting the text from code does not emit editingFinished, so the run has to be read
            // explicitly here.
            ReadRun();
        }
    });
    connect(runFilesEdit, &QLineEdit::editingFinished, this, &WatchDialog::ReadRun);
    connect(browseWeights, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("权重文件"), QString(),
                                                          tr("权重文件 (*.weights);;所有文件 (*)"));
        if (!file.isEmpty()) {
            weightsEdit->setText(file);
            // A chosen file implies both the linear evaluator and the options game, so the user
            // need not select either.
            evaluatorCombo->setCurrentIndex(evaluatorCombo->count() - 1);
            optionsChoice->setChecked(true);
        }
    });
    optionsChoice->setChecked(true);
}

// Splits the edit's text at the semicolons: "a.jsonl; b.jsonl;" gives "a.jsonl" and "b.jsonl", the
// empty part after the last semicolon being skipped and the space before b trimmed.
QStringList WatchDialog::RunFiles() const
{
    QStringList files;
    for (const QString& f : runFilesEdit->text().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        files.append(f.trimmed());
    return files;
}

// The list and the message are cleared first, so a refused run leaves an empty list with the
// reason below it, never the games of the run before. The run's radio button is checked only once
// reading has succeeded.
void WatchDialog::ReadRun()
{
    gameCombo->clear();
    runProblem->clear();
    std::vector<std::string> files;
    for (const QString& f : RunFiles())
        files.push_back(f.toStdString());
    try {
        // When ReadWatchRun throws, the assignment does not take place and run_ keeps its earlier
        // value; only the list shows that no run is selected. Exceptions other than WatchRefused
        // pass on to the caller.
        run_ = ReadWatchRun(files);
    } catch (const WatchRefused& e) {
        runProblem->setText(QString::fromStdString(e.what()));
        return;
    }
    runChoice->setChecked(true);
    const ArenaRun& run = run_.run;
    for (const GameLine& line : run.games) {
        // A game line names its contestant by index into the run's contestants.
        const RunContestant& who = run.contestants[static_cast<size_t>(line.contestant)];
        const QString label = QString::fromStdString(who.label);
        const long long seed = line.seed;
        // The item data is the pair of label and seed that RunLabel and RunSeed take apart again,
        // so its order and its size of two must match them. The first item added becomes the
        // current one, so a run with games has one selected at once.
        gameCombo->addItem(tr("算法 %1 (%2), 种子 %3: %4 行, %5 步")
                               .arg(label, QCoreApplication::translate("Evaluators", who.evaluator.c_str()))
                               .arg(seed)
                               .arg(line.lines)
                               .arg(line.placements),
                           QStringList{label, QString::number(seed)});
    }
}

bool WatchDialog::FromRun() const { return runChoice->isChecked(); }

// With no game selected the item data is invalid and converts to an empty list, which gives -1.
// For the data {"A", "7"} the result is 7, and RunLabel gives "A".
long long WatchDialog::RunSeed() const
{
    const QStringList data = gameCombo->currentData().toStringList();
    return data.size() == 2 ? data[1].toLongLong() : -1;
}

QString WatchDialog::RunLabel() const
{
    const QStringList data = gameCombo->currentData().toStringList();
    return data.size() == 2 ? data[0] : QString();
}

// Fills the caller's spec from a copy of the settings, so the program's own evaluator choice stays
// as it is. When the result is false, whyNot is set and label is untouched, but settings, seed and
// pieces have already been written: the spec is not to be used then.
bool WatchDialog::OptionsGame(WatchSpec& spec, QString& label, QString& whyNot) const
{
    spec.settings = theSettings;
    spec.seed = static_cast<uint32_t>(seedSpin->value());
    spec.pieces = piecesSpin->value();
    const int kind = evaluatorCombo->currentData().toInt();
    if (kind >= 0) {
        spec.settings.EvalueateType = kind;
        label = QCoreApplication::translate("Evaluators", EvaluatorName(static_cast<EvaluatorKind>(kind)).c_str());
        return true;
    }
    const QString file = weightsEdit->text();
    LinearWeights weights{};
    std::string error;
    try {
        if (!ParseLinearWeights(ReadRegularFile(file.toStdString(), size_t{1} << 20), weights, error)) {
            // A parse error does not come with the file's name, so it is put in front; the text of
            // an exception is shown as it stands.
            whyNot = file + QStringLiteral(": ") + QString::fromStdString(error);
            return false;
        }
    } catch (const std::exception& e) {
        whyNot = QString::fromStdString(e.what());
        return false;
    }
    // The kind is set to 0 in the copy, so the program's current choice does not carry over into a
    // linear game's spec.
    spec.settings.EvalueateType = 0;
    spec.linear = std::make_shared<const LinearEvaluator>(weights);
    spec.linearFile = file.toStdString();
    // Only the last suffix is dropped: "best.v2.weights" is shown as "best.v2".
    label = tr("线性评估 %1").arg(QFileInfo(file).completeBaseName());
    return true;
}
