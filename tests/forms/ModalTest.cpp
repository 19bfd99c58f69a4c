// Showing forms modally and not, closing them, and the form's dispatch.
#include "host/data/Exceptions.h"
#include "host/forms/TApplication.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TEdit.h"
#include "host/forms/TForm.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

using Kind = rqm::ScriptedUserInterface::Kind;

// Shows a small dialog modally and not, and checks its result, its visibility and how failures
// inside it are handled. The dialog counts its activations and closings, and its button carries
// the modal result mrOk. Because ShowModal returns only after the dialog has closed, a test
// registers what the person will do before making the call. The later tests cover the form's
// dispatch, component names and the forms the application keeps.
class Dialog : public TForm {
 public:
  Dialog() : TForm("dlgTeste") {
    edit = Create<TEdit>("edtValor");
    ok = Create<TButtonFlat>("sbtConfirma");
    ok->ModalResult = mrOk;
    OnActivate = [this](TObject*) { ++activations; };
    OnClose = [this](TObject*, TCloseAction& action) {
      ++closes;
      action = caHide;
    };
  }
  TEdit* edit;
  TButtonFlat* ok;
  int activations = 0;
  int closes = 0;
};

class ModalTest : public rqm::test::ScriptedUiTest {};

TEST_F(ModalTest, AModalShowingReturnsOnlyAfterTheScriptedPersonClosedIt) {
  Dialog dialog;
  // The step runs inside ShowModal. A failing ASSERT leaves just this lambda, so the dialog would
  // then stay open and be reported as a script failure.
  ui.driveModal("dlgTeste", [](TForm& form) {
    auto& d = static_cast<Dialog&>(form);
    ASSERT_TRUE(d.Modal());
    ASSERT_TRUE(d.edit->UserType("42"));
    ASSERT_TRUE(d.ok->UserClick());
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.Modal());
  EXPECT_EQ(dialog.edit->Text(), "42");
  EXPECT_EQ(dialog.activations, 1);
  EXPECT_EQ(dialog.closes, 1);
  EXPECT_EQ(ui.shownTexts(Kind::CloseForm), QStringList{"dlgTeste"});
}

TEST_F(ModalTest, ClosingWithoutAResultGivesCancelAndKeepsTheInstance) {
  Dialog dialog;
  ui.driveModal("dlgTeste", [](TForm& form) { form.Close(); });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  // The same object is shown a second time, which works because closing hides it and does not
  // destroy it. OnActivate runs once per showing.
  ui.driveModal("dlgTeste", [](TForm& form) { form.Close(); });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(dialog.activations, 2);
}

TEST_F(ModalTest, AStepThatLeavesTheFormOpenIsAScriptFailure) {
  Dialog dialog;
  QStringList failures;
  // Collecting the failures replaces the script's normal reaction, so the test can expect one
  // without failing itself.
  ui.onFailure = [&](const QString& text) { failures << text; };
  ui.driveModal("dlgTeste", [](TForm&) {});
  // The dialog is closed for the person and returns mrCancel, so a forgotten step cannot leave the
  // test waiting.
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_FALSE(dialog.Visible());
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].contains("left open"));
}

TEST_F(ModalTest, AnUnscriptedModalShowingIsAScriptFailure) {
  Dialog dialog;
  // Throwing makes ShowModal end by an exception. Visible and Modal must be reset on that path
  // too, as the two checks below confirm.
  ui.onFailure = [](const QString& text) { throw rqm::ScriptFailure(text); };
  EXPECT_THROW(dialog.ShowModal(), rqm::ScriptFailure);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.Modal());
}

TEST_F(ModalTest, CloseQueryCanRefuseAndNoneKeepsTheFormOpen) {
  Dialog dialog;
  dialog.OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  dialog.Show();
  dialog.Close();
  EXPECT_TRUE(dialog.Visible());
  // The query is removed so that the second Close gets as far as OnClose, where caNone is the
  // other way to keep the form open.
  dialog.OnCloseQuery = nullptr;
  dialog.OnClose = [](TObject*, TCloseAction& a) { a = caNone; };
  dialog.Close();
  EXPECT_TRUE(dialog.Visible());
}

TEST_F(ModalTest, ShowActivatesOnceAndFailuresInActivationAreShownNotThrown) {
  Dialog dialog;
  dialog.OnActivate = [](TObject*) { throw Exception("Falha na ativação."); };
  // One error is queued for two calls of Show, so a second activation would raise an error the
  // script does not expect.
  ui.expectError("Falha na ativação.");
  EXPECT_NO_THROW(dialog.Show());
  EXPECT_TRUE(dialog.Visible());
  EXPECT_TRUE(dialog.Active());
  dialog.Show();  // already the active form: no second activation
}

TEST_F(ModalTest, DispatchSwallowsAbortAndShowsOtherFailures) {
  TForm form("frm");
  // EAbort ends the action silently: no error is queued for it, yet Dispatch still returns false.
  // True is returned when the action completes without an exception.
  EXPECT_FALSE(form.Dispatch([] { throw EAbort(); }));
  ui.expectError("Texto para o operador.");
  EXPECT_FALSE(form.Dispatch([] { throw EDatabaseError("Texto para o operador."); }));
  ui.expectError("std failure");
  EXPECT_FALSE(form.Dispatch([] { throw std::runtime_error("std failure"); }));
  EXPECT_TRUE(form.Dispatch([] {}));
}

TEST_F(ModalTest, ComponentNamesAreUniqueInAForm) {
  TForm form("frm");
  form.Create<TEdit>("edtCodigo");
  // Uniqueness goes by name alone, so a different class does not help. Find also checks the class
  // and gives null when the name belongs to another type.
  EXPECT_THROW(form.Create<TButtonFlat>("edtCodigo"), Exception);
  EXPECT_NE(form.Find<TEdit>("edtCodigo"), nullptr);
  EXPECT_EQ(form.Find<TButtonFlat>("edtCodigo"), nullptr);
}

TEST_F(ModalTest, ApplicationKeepsCreatedFormsAndDropsAFailedCreation) {
  struct Failing : TForm {
    Failing() : TForm("frmFalha") {
      // The handler is assigned in the constructor and fires later, during CreateForm, which
      // passes the exception on to its caller.
      OnCreate = [](TObject*) { throw Exception("sem conexão"); };
    }
  };
  EXPECT_THROW(Application().CreateForm<Failing>(), Exception);
  Dialog* dialog = Application().CreateForm<Dialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->Show();
  EXPECT_EQ(Application().ActiveForm(), dialog);
  // The application owns the dialog and destroys it here, so the pointer must not be used
  // afterwards.
  Application().DestroyAllForms();
  EXPECT_EQ(Application().ActiveForm(), nullptr);
}

}  // namespace
