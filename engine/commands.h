#pragma once

// Command identifiers of the menu, the toolbar and the accelerators.
enum CommandId : int {
    ID_GAME_NEW = 32771,
    ID_GAME_END = 32772,
    ID_GAME_PAUSE = 32773,
    ID_KEY_SETTINGS = 32774,
    ID_HELPER_ON = 32775,
    ID_HELPER_SIMULATE = 32776,
    ID_HELPER_ALWAYS_REACH = 32777,
    ID_HELPER_EXTREMELY_FAST = 32778,
    ID_GAME_OPTIONS = 32779,
    ID_EVALUATOR_STANDARD = 32781,
    ID_EVALUATOR_ORVANE = 32782,
    ID_EXTERNAL_CLIENT = 32783,
    ID_EVALUATOR_ORVANE_ATTACK = 32784,
    ID_ADD_ROW = 32785,
    ID_REMOVE_ROW = 32786,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
};

// What an update handler says of its command.
struct CCmdUI {
    bool enabled = true;
    bool checked = false;  // check mark
    bool radio = false;    // radio mark

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) { checked = on; }
    void SetRadio(bool on = true) { radio = on; }
};
