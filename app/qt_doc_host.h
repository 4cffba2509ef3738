#pragma once
#include "engine/doc_host.h"

// The document's services in the desktop program: the real progress dialog,
// message boxes, and the settings file read afresh.
class QtDocHost : public IDocHost {
public:
    std::unique_ptr<IProgressDialog> CreateProgressDialog() override;
    void Sleep(int milliseconds) override;
    void MessageBox(const std::string& text) override;
    int GetProfileInt(const std::string& name, int defaultValue) override;
};
