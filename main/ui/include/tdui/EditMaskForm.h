#pragma once
// TEditMaskForm: the mask editor behind "Messdaten bearbeiten ...". It is
// never shown itself; it owns a private diagram window in the mask-editor
// role (created at the first use and kept to the end of the run), shows the
// block's unweighted signals in it modally, and after "Übernehmen" writes
// the edited masks back into the block and its mask files
// (tdview/MaskEdit.h). "Abbrechen" leaves the block and its files as they
// were.
//
// The data module, the cache layer, the configuration keeper and the text
// table must outlive the form.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace kel {

class TConfigForm;
class TDataModul;
class TDiaForm;
class TMainServices;
class TRWBuf;

class TEditMaskForm : public QWidget {
    Q_OBJECT
public:
    TEditMaskForm(TDataModul& dataModul, TRWBuf& rwBuf, TConfigForm* configForm, TMainServices* mainServices,
                  const TLangTable& texts = langTable(), QWidget* parent = nullptr);
    ~TEditMaskForm() override;

    // 0 confirmed and saved; -1 cancelled, the signals failed to load (after
    // the error box of text 610) or a mask file failed to save. changed:
    // a file's masks were written back.
    int EditMasks(TMultiFileDataStru& block, bool& changed);

    // The private diagram; null until the first EditMasks.
    TDiaForm* MaskDiagram = nullptr;
    // Called once the diagram is shown modally, before its loop runs (tests
    // drive it from here).
    std::function<void(TDiaForm&)> Shown;

private:
    bool createDiagram();

    TDataModul& dataModul_;
    TRWBuf& rwBuf_;
    TConfigForm* configForm_;
    TMainServices* mainServices_;
    const TLangTable& texts_;
    std::unique_ptr<TDiaForm> diagram_;
};

} // namespace kel
