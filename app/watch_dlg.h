// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

#include "lab/watch_run.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Which game to watch: one of an arena run's games (its files, then seed and
// evaluator from them), or a game of the current game options with a seed
// and an evaluator (a kind as the program plays it now, built-in or the
// plug-in in its slot, or a linear evaluator's weights file).
class WatchDialog : public QDialog {
    Q_OBJECT
public:
    explicit WatchDialog(QWidget* parent = nullptr);

    bool FromRun() const;
    QStringList RunFiles() const;
    long long RunSeed() const;
    QString RunLabel() const;
    // The game of the current options (only when !FromRun()); false with the reason.
    bool OptionsGame(WatchSpec& spec, QString& label, QString& whyNot) const;

    // For tests: the widgets a user fills in.
    QLineEdit* runFilesEdit = nullptr;
    QComboBox* gameCombo = nullptr;
    QLabel* runProblem = nullptr;
    QRadioButton* runChoice = nullptr;
    QRadioButton* optionsChoice = nullptr;
    QSpinBox* seedSpin = nullptr;
    QSpinBox* piecesSpin = nullptr;
    QComboBox* evaluatorCombo = nullptr;
    QLineEdit* weightsEdit = nullptr;

    // Reads the run files named in the edit and lists their games.
    void ReadRun();

private:
    WatchRun run_;
};
