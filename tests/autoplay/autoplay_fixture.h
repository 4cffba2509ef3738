// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/kravona_doc.h"
#include "engine/board_text.h"
#include "engine/settings.h"
#include "platform/random.h"

// Records what the automatic player asks of the shell.
class RecordingHost : public IDocHost, public IDocView {
public:
    // Counts go into the host, not the dialog, so a test can still read them after the player has
    // destroyed its dialog.
    class Dialog : public IProgressDialog {
    public:
        explicit Dialog(RecordingHost& h) : host(h) {}
        ~Dialog() override { ++host.dialogsDestroyed; }
        bool CreateModeless() override { return true; }
        bool PollAbort() override
        {
            ++host.polls;
            // Zero never aborts. With 3, the third poll and any later one answer true, counted
            // across dialogs until a test resets polls.
            return host.abortAtPoll > 0 && host.polls >= host.abortAtPoll;
        }
        RecordingHost& host;
    };

    std::unique_ptr<IProgressDialog> CreateProgressDialog() override
    {
        ++dialogsCreated;
        return std::make_unique<Dialog>(*this);
    }
    void Sleep(int ms) override { sleeps.push_back(ms); }
    void MessageBox(const std::string& text) override { messages.push_back(text); }
    void OnUpdate() override { ++updates; }
    void PaintNow() override { ++paints; }

    int dialogsCreated = 0, dialogsDestroyed = 0, polls = 0, abortAtPoll = 1, updates = 0, paints = 0;
    std::vector<int> sleeps;
    std::vector<std::string> messages;
};

class AutoplayTest : public ::testing::Test {
protected:
    // Settings and tick count live outside the fixture and would carry over from the previous
    // test. The host is attached before OnNewDocument, and the fixed seed makes piece sequences
    // repeatable.
    void SetUp() override
    {
        theSettings = Settings{};
        tickCount = 0;
        doc.host = &host;
        doc.AddView(&host);
        krv::Srand(1);
        doc.OnNewDocument();
    }
    void TearDown() override { theSettings = Settings{}; }

    // A running game on an empty board with the given pieces at the spawn point.
    void Start(int current, int next, int width = 10, int height = 20)
    {
        // This replaces the whole board, so the pieces are set afterwards and the spawn column is
        // read from the new width.
        doc.board = BoardFromRows(std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.')));
        doc.board.current = CPiece{current, 0, doc.board.spawnColumn, 0};
        doc.board.next = CPiece{next, 0, 0, 0};
        doc.state = GameState::kRunning;
    }
    int Placements() const { return TotalPlacements(doc.lineStats); }

    // Declared before doc and so destroyed after it, because doc keeps pointers to the host.
    RecordingHost host;
    CKravonaDoc doc;
};
