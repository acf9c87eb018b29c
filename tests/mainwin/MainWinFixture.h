#pragma once
// A program folder of its own per test, language files written byte by byte,
// and a message box that records what it would have shown.

#include "TempFolder.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdwidgets/MessageBox.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mainwin_test {

namespace fs = std::filesystem;

class TempProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp = std::make_unique<kel::test::TempFolder>();
        dir = temp->path();
        folderText = dir.string() + "/";
    }
    void TearDown() override { temp.reset(); }

    void writeFile(const std::string& relative, const std::string& bytes) const
    {
        const fs::path path = dir / relative;
        fs::create_directories(path.parent_path());
        kel::test::writeWholeFile(path, bytes);
    }

    // A language file "Language/Tremoda_<code>.lng" in UTF-16 little-endian
    // with its byte-order mark, setting the given (ASCII) texts.
    void writeLanguageFile(const std::string& code, const std::map<int, std::string>& texts) const
    {
        std::string text = "<application>Tremoda</application>\r\n";
        for (const auto& [number, t] : texts)
            text += "<n>" + std::to_string(number) + "</n><t>" + t + "</t>\r\n";
        std::string bytes = "\xFF\xFE";
        for (const char c : text) {
            bytes += c;
            bytes += '\0';
        }
        writeFile("Language/Tremoda_" + code + ".lng", bytes);
    }

    // The settings file as the program would find it.
    void writeIni(const std::string& content) const { writeFile("KelTremoda.ini", content); }

    std::string readIni() const { return kel::test::readWholeFile(dir / "KelTremoda.ini"); }

    std::unique_ptr<kel::test::TempFolder> temp;
    fs::path dir;
    std::string folderText; // with "/"
};

// Records the boxes asked for and answers with OK.
struct BoxRecorder {
    struct Box {
        QString title, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    std::vector<Box> boxes;

    kel::TMessageBoxAsk ask()
    {
        return [this](QMessageBox& box) {
            boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
            return static_cast<int>(QMessageBox::Ok);
        };
    }
};

// The program started in its own folder, its message boxes recorded.
class StartedProgram : public TempProgramFolder {
protected:
    void SetUp() override
    {
        TempProgramFolder::SetUp();
        beforeStart();
        texts.LoadBuiltin();
        startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir),
                                                         texts, startUpOptions());
        kel::MainForm->MessageBoxAsk = boxes.ask();
    }
    void TearDown() override
    {
        startUp.reset();
        TempProgramFolder::TearDown();
    }

    // What the program finds in its folder when it starts (settings).
    virtual void beforeStart() {}
    // Where it finds what ships beside it (language files): nowhere.
    virtual kel::TStartUpOptions startUpOptions() const { return {}; }

    kel::TLangTable texts;
    std::unique_ptr<kel::TTremodaStartUp> startUp;
    BoxRecorder boxes;
};

} // namespace mainwin_test
