// The document layer's dialogs: message boxes for save, revert and errors, file dialogs for
// saving and opening; and where a save dialog starts.
#include "DocumentPrompter.h"

#include "DocumentTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Runs the document layer's questions as blocking dialogs and turns what the user did into a plain
// answer. The message boxes and the save panel belong to the document's own window where it has
// one. The save panel shows each file type as a filter text built here and finds the chosen type
// again by that text's position, so the filter list and the type list must keep the same order.
// All texts are translated under a single context.
QString tr(const char* text) { return QCoreApplication::translate("DocumentPrompter", text); }

// Builds one entry in the form QFileDialog parses: a type with the extensions tif and tiff gives
// its description followed by "(*.tif *.tiff)".
QString filterFor(const QString& type) {
  QStringList globs;
  for (const QString& e : DocumentTypes::extensionsForType(type)) globs << "*." + e;
  return DocumentTypes::descriptionForType(type) + " (" + globs.join(' ') + ")";
}
}  // namespace

QString saveDialogStartFolder(const QString& lastFolder, const QString& picturesFolder, const QString& homeFolder,
                              const QString& appFolder) {
  // The remembered folder wins if it still exists, then the application's own folder inside
  // Pictures, then Pictures itself. The home folder is the last resort and is returned unchecked.
  if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
  if (!picturesFolder.isEmpty()) {
    const QString app = QDir(picturesFolder).filePath(appFolder);
    // An empty name is refused because the joined path would just be the Pictures folder again.
    if (!appFolder.isEmpty() && QFileInfo(app).isDir()) return app;
    if (QFileInfo(picturesFolder).isDir()) return picturesFolder;
  }
  return homeFolder;
}

DocumentPrompter::SaveChangesAnswer DialogDocumentPrompter::askToSaveChanges(Document& document) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                  tr("Do you want to save the changes you made in the document “%1”?").arg(document.displayName()),
                  QMessageBox::NoButton, document.windowForSheet());
  box.setInformativeText(tr("Your changes will be lost if you don’t save them."));
  QPushButton* save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(tr("Don’t Save"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  // Escape and the window's close button count as Cancel, so dismissing the box never discards
  // changes.
  box.setEscapeButton(cancel);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
  if (box.clickedButton() == save) return SaveChangesAnswer::Save;
  if (box.clickedButton() == discard) return SaveChangesAnswer::DontSave;
  // Anything but a clear Save or Don’t Save ends as Cancel, the answer that keeps the document
  // open.
  return SaveChangesAnswer::Cancel;
}

std::optional<DocumentPrompter::SaveChoice> DialogDocumentPrompter::chooseSaveLocation(
    Document& document, Document::SaveOperation op, const QString& startFolder, const QString& suggestedName,
    const QStringList& types) {
  QFileDialog dialog(document.windowForSheet(), op == Document::SaveOperation::SaveTo ? tr("Export") : tr("Save As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowModality(Qt::WindowModal);
  QStringList filters;
  for (const QString& t : types) filters << filterFor(t);
  dialog.setNameFilters(filters);
  dialog.setDirectory(startFolder);
  // value(0) gives an empty string when a type has no extensions, where first() would fail on the
  // empty list.
  const QString firstExt = types.isEmpty() ? QString() : DocumentTypes::extensionsForType(types.first()).value(0);
  dialog.setDefaultSuffix(firstExt);
  dialog.selectFile(firstExt.isEmpty() ? suggestedName : suggestedName + "." + firstExt);
  // The default suffix is added to a name typed without one, so it has to follow the chosen
  // filter; otherwise a file saved as the second type would get the first type's extension.
  // Capturing by reference works because the dialog and both lists outlive exec().
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    const int i = filters.indexOf(filter);
    if (i >= 0) dialog.setDefaultSuffix(DocumentTypes::extensionsForType(types[i]).value(0));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const int i = filters.indexOf(dialog.selectedNameFilter());
  // A filter text that is not in the list falls back to the first type, the default. With no types
  // at all, value() gives an empty type.
  return SaveChoice{dialog.selectedFiles().first(), types.value(i < 0 ? 0 : i)};
}

QStringList DialogDocumentPrompter::chooseFilesToOpen(QWidget* parent, const QString& startFolder) {
  const QString images = tr("Images (*.tif *.tiff *.png *.jpg *.jpeg *.jp2 *.j2k *.bmp *.gif *.webp *.tga *.psd)");
  // The second filter lets the user pick files whose extension is not listed; whether they can be
  // read is settled on opening.
  return QFileDialog::getOpenFileNames(parent, tr("Open"), startFolder, images + ";;" + tr("All files (*)"));
}

bool DialogDocumentPrompter::confirmRevert(Document& document) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                  tr("Do you want to revert to the most recently saved version of the document “%1”?")
                      .arg(document.displayName()),
                  QMessageBox::NoButton, document.windowForSheet());
  box.setInformativeText(tr("Your current changes will be lost."));
  QPushButton* revert = box.addButton(tr("Revert"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(revert);
  box.setEscapeButton(cancel);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
  // Only a click on Revert confirms; Cancel, Escape or closing the box leaves the document alone.
  return box.clickedButton() == revert;
}

void DialogDocumentPrompter::showError(Document* document, const DocError& error) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), error.description, QMessageBox::Ok,
                  document ? document->windowForSheet() : nullptr);
  box.setInformativeText(error.recovery);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
}
