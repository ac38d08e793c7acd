#pragma once
// "Preferences": this station's settings for its user and, with the Security right, the
// shared options of the data directory, on five pages. OK checks the entries, stores
// every per-user value and only the shared options the user changed, and tells when a
// change waits for the next start; Cancel stores nothing.

#include "app/settings.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class TPrefsForm : public QDialog {
  Q_OBJECT
public:
  // `securityRight`: the user may change the shared options restricted to right 57.
  explicit TPrefsForm(bool securityRight, QWidget *parent = nullptr);

  // Cancel, Escape and the close box store nothing.
  void OKBtnClick();

private:
  QWidget *generalPage();
  QWidget *messagingPage();
  QWidget *directoriesPage();
  QWidget *systemPage();
  QWidget *remotePage();
  QLineEdit *folderField(const char *name, const QString &prompt, const QString &caption, QWidget *page,
                         QPushButton *&browse);

  void GetPreferences();
  Preferences collect() const;
  void applyEnabling();
  void SetNotifyTemplateEnableMode();
  void NotifyTemplateBrwsBtnClick();
  void NotifyEditBtnClick();
  void watchChanges();
  void noteChange(QObject *control);

  bool securityRight_;
  bool loading_ = false;
  bool emailChanged_ = false;
  bool generalChanged_ = false;
  Preferences loaded_;
  QString loadedFtpPassword_;
  std::vector<std::function<void()>> enablingRules_;

  QTabWidget *pages_;
  // General
  QComboBox *multiSelectStyle_, *defectTab_, *zoomList_, *progColor_, *defColor_;
  QCheckBox *overdueBoldChk_, *startupDefectChk_, *showByReleaseChk_, *displayRefreshChk_, *noAskUpdateProgramChk_,
      *askUpdateProgramChk_, *useHTMLHelpChk_;
  QSpinBox *displayRefreshDelay_;
  // Messaging
  QCheckBox *mapiChk_, *notifyChk_, *revertChk_, *msgPollChk_, *notifyNewChk_, *notifyStatusChk_, *notifySaveChk_,
      *notifyListChangesChk_, *useNotifyTemplateChk_;
  QGroupBox *emailGroup_, *notifyGroup_, *notifyMessageGroup_;
  QSpinBox *pollDelay_;
  QLabel *pollDelayLbl_;
  QLineEdit *notifyTemplate_;
  QPushButton *notifyTemplateBrwsBtn_, *notifyEditBtn_;
  // Directories
  QLineEdit *findProgDef_, *attachDef_, *printFileDef_, *databasePath_, *attachmentPath_, *reportPath_;
  // System
  QComboBox *defectIncrement_, *productCase_, *releaseCase_, *programCase_;
  QLineEdit *minDefectNumber_;
  QCheckBox *renumberChk_, *logChangesChk_, *requireLoginChk_, *shortNamesChk_, *copyAttachmentsChk_;
  // Remote
  QLineEdit *submitTo_, *retrieveURL_, *ftpHost_, *ftpUserID_, *ftpPassword_, *ftpPort_, *ftpDirectory_, *ftpFileName_,
      *ftpProxy_, *ftpProxyPort_, *hostedUserID_;
  QCheckBox *receivePollChk_, *allowRemoteUpdatesChk_, *postChk_, *userScriptChk_, *useLKSHostedScriptChk_;
  QSpinBox *receiveDelay_, *postDelay_;
  QLabel *receiveDelayLbl_, *postMinutesLbl_, *postScopeLbl_, *hostedUserIDLbl_;
  QComboBox *postScope_;
};
