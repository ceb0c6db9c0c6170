#pragma once

#include <QWidget>
#include <memory>
#include <vector>

namespace paydesk {

struct AppContext;
class MessageBox;
class TfmMain;
class TfmSelData;
class TfmMembList;
class TfmInji;
class TfmConfig;
class TfmPreView;
class TfmPrnFormK;
class TfmMembEdit;
class TfmNotice;
class TfmPrnFormS;
class TfmDataEdit;
class TfmFolder;
class TfmKenhoHyo;
class TfmInpPass;
class TfmSetPass;
class TfmVersion;
class TfmRefData;
class TfmKenRitu;
class TfmNencho;

// Every form, created once in the order the program depends on: the main
// window first; the settings form loads the settings record, so the forms
// after it see the settings. The main window owns the others.
struct AppForms {
    AppForms(AppContext& ctx, MessageBox& messages);
    ~AppForms();

    // The forms in their creation order.
    std::vector<QWidget*> inCreationOrder() const;

    std::unique_ptr<TfmMain> fmMain;
    TfmSelData* fmSelData;
    TfmMembList* fmMembList;
    TfmInji* fmInji;
    TfmConfig* fmConfig;
    TfmPreView* fmPreView;
    TfmPrnFormK* fmPrnFormK;
    TfmMembEdit* fmMembEdit;
    TfmNotice* fmNotice;
    TfmPrnFormS* fmPrnFormS;
    TfmDataEdit* fmDataEdit;
    TfmFolder* fmFolder;
    TfmKenhoHyo* fmKenhoHyo;
    TfmInpPass* fmInpPass;
    TfmSetPass* fmSetPass;
    TfmVersion* fmVersion;
    TfmRefData* fmRefData;
    TfmKenRitu* fmKenRitu;
    TfmNencho* fmNencho;
};

} // namespace paydesk
