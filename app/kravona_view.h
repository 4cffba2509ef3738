// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "app/doc_shell.h"
#include "document/candidates_model.h"
#include "engine/doc_host.h"
#include "external/client_driver.h"

// The whole content of the main window: draws the game, drives it with the
// 40 ms timer and hands key presses to the shell's handlers of the document.
class CKravonaView : public QWidget, public IDocView, public ICaptureView {
    Q_OBJECT
public:
    CKravonaView(CKravonaDoc& doc, KeyBindings& keys, QWidget* parent = nullptr);
    ~CKravonaView() override;

    CKravonaDoc& Doc() const { return doc_; }
    CDocShell& Shell() { return shell_; }

    void OnUpdate() override;
    void PaintNow() override;
    void ShowCapture(const uint32_t* pixels, int width, int height) override;

    // After the view was created and after each new or opened document.
    void OnInitialUpdate();
    // Sizes the main window so that this view's client area is cx by cy.
    void FitFrameToClient(int cx, int cy);
    // The pixels of height the view may take on the window's screen, with
    // the rest of the window (menu, toolbar, status bar, title) around it.
    int HeightRoom() const;
    // The size of a board cell in the picture.
    int CellSize() const { return cell_; }
    void SetCellSize(int cell);
    // Draws these placements as outlines over the board until told otherwise.
    void SetOutlines(const CandidatesModel::Cells& cells);

signals:
    // After every tick of the timer, once the document has done its part.
    void ticked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void OnTimer();

    CKravonaDoc& doc_;
    CDocShell shell_;
    QTimer timer_;
    QImage capture_;  // shown by the next paint only
    CandidatesModel::Cells outlines_;
    int cell_;  // pixels of a board cell, set by the window's fit
};
