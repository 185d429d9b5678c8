#include "platform/ui/QtShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace Platform {

bool TQtShell::OpenDocument(const std::string& FileOrAddress) {
  const QString Text = QString::fromStdString(FileOrAddress);
  const QUrl Url(Text);
  // A text with a scheme is an address; anything else names a file (a one-letter scheme would
  // be a drive letter).
  if (Url.isValid() && Url.scheme().size() > 1) return QDesktopServices::openUrl(Url);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(Text).absoluteFilePath()));
}

bool TQtShell::StartProgram(const std::string& Program, const std::vector<std::string>& Args) {
  QStringList List;
  for (const std::string& A : Args) List << QString::fromStdString(A);
  return QProcess::startDetached(QString::fromStdString(Program), List);
}

void InstallQtShell() {
  static TQtShell TheShell;
  SetShell(&TheShell);
}

}  // namespace Platform
