// The document of one window: the images it works on [source, exclusion mask, inclusion mask],
// read from any RGB image file or the native document, saved natively, exported, copied, and
// replaced (undoably) by drops and pastes.
#pragma once

#include "BitmapImageRep.h"
#include "Document.h"
#include "MainWindowDocReading.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class MainWindowWC;

// Contract:
// - A foreign image file becomes an untitled native document named after it ("beach (hue-
//   shifted)"), marked changed once its first result is shown; a native file stays titled and
//   clean until an edit. Only RGB images are taken (error 256).
// - Every replacement of the images is one undo step ("Load Image", "Load Image File") that
//   brings back the window's list as it was, the painted mask included.
// - A native file dropped or pasted as a file opens as its own document (read whole, never as
//   its first page). A drop or paste while a source is shown asks the three-button question.
// - Files and dropped or pasted data are decoded off the GUI thread; a result is taken only while
//   its request is the newest and the document exists. Everything else: main thread only.
class MainWindowDoc : public Document {
  Q_OBJECT
 public:
  using ImageList = std::vector<std::shared_ptr<BitmapImageRep>>;
  enum class DropAnswer { OpenInNewWindow, Cancel, Replace };
  using DropQuestion = std::function<DropAnswer(MainWindowDoc&)>;
  using Alert = std::function<void(MainWindowDoc&, const DocError&)>;

  static inline const QString kErrorDomain = QStringLiteral("com.larkworks.Tintamar.ErrorDomain");
  static DocError rgbFileError();   // 256, reading a file
  static DocError rgbImageError();  // 256, a dropped or pasted image
  static DocError formatError();    // 512, no data for the type

  explicit MainWindowDoc(QObject* parent = nullptr);
  ~MainWindowDoc() override;

  // --- Document ---------------------------------------------------------------------------
  bool readFromFile(const QString& path, const QString& type, DocError* error) override;
  bool readFromData(const QByteArray& data, const QString& type, DocError* error) override;
  // The file is decoded on the thread pool; its images are taken (and finished told) on the GUI
  // thread, unless the document is gone first.
  void readFromFileInBackground(const QString& path, const QString& type, ReadFinished finished) override;
  // A whole header of an RGB image (imageHeaderLooksUsable).
  bool fileLooksReadable(const QString& path, const QString& type) const override;
  std::optional<QByteArray> dataOfType(const QString& type, DocError* error) override;
  // The save's snapshot: the masks copied, the source shared, and the shifted image as a job the
  // worker runs (no shift on the GUI thread); the encoding and the check work from that alone.
  std::optional<SavePlan> planSave(const QString& type, DocError* error) override;
  // Whether the written file reads back as a native document, or as an image of expectedSize
  // (any size when it is empty). Any thread.
  static bool verifyWrittenFile(const QString& path, const QString& type, QSize expectedSize);
  QStringList writableTypes() const override;
  QStringList exportTypes() const override;
  QString displayName() const override;
  QWidget* windowForSheet() const override;
  void showWindows() override;

  // --- The window -------------------------------------------------------------------------
  MainWindowWC* windowController() const { return windowController_.data(); }
  void makeWindowControllers();
  // The window has loaded: its view controller gets the images.
  void windowControllerDidLoadNib(MainWindowWC* controller);
  // A result was shown: an untitled document holding images counts as changed.
  void noteResultShown();

  // --- Images -----------------------------------------------------------------------------
  const ImageList& imageReps() const { return imageReps_; }
  // The list the window works on now: its view controller's source and masks when it has them.
  ImageList currentImageReps() const;
  void setImageReps(const ImageList& reps);
  void setImageReps(const ImageList& reps, const QString& imageFile, const QString& imageType);
  QString imageFilePath() const { return imageFilePath_; }
  QString imageFileType() const { return imageFileType_; }
  QString artistTag() const { return artistTag_; }
  bool isTintamarTIFF() const;
  // Hands the images to the view controller; after a reading, applies the file's settings once.
  void propagateImageReps();

  // --- Data -------------------------------------------------------------------------------
  // The native document's bytes, or an export of the shifted image; nullopt without a window.
  std::optional<QByteArray> dataForUTI(const QString& type, DocError* error);

  // --- Drops, Copy, Paste -----------------------------------------------------------------
  bool canTakeData(const QMimeData* data) const;
  // What a drop onto the source pane or a paste does (call it outside the drop event). The data
  // is copied out at once and decoded off the GUI thread; the question and the replacement follow
  // when it has been read, unless a newer drop, paste or reading came meanwhile.
  void takeData(const QMimeData* data);
  // A file or dropped data is being read for this document (readingFinished() follows).
  bool isReading() const;
  bool canCopy() const;
  void copy();
  bool canPaste() const;
  void paste();
  // Tests answer the three-button question and see the alerts.
  void setDropQuestion(DropQuestion question) { question_ = std::move(question); }
  void setAlert(Alert alert) { alert_ = std::move(alert); }

 signals:
  void imageRepsChanged();
  // A background reading was taken (or refused); isReading() may be false now.
  void readingFinished();
  // Settings of a native file that could not be read (the images opened all the same).
  void settingsNotRead(const QString& message);

 private:
  bool applyImages(const DocumentImages& read, const QString& path, DocError* error);
  bool applyFile(const DocumentImages& read, const QString& path, DocError* error);
  void takeFile(const QString& file);
  void takeImage(const DocumentImages& read);
  void alertUnreadable(const QString& name, const std::string& reason);
  void synchronizeFileURLAndFileType();
  void replaceImageReps(const ImageList& reps, const QString& name, bool withFile, const QString& file,
                        const QString& type);
  DropAnswer ask();
  void alertRGB();
  // Through the injected alert when there is one, else a window-modal warning.
  void alert(const DocError& e);
  bool hasSource() const;

  ImageList imageReps_;
  QString artistTag_;
  QString imageFilePath_;
  QString imageFileType_;
  bool blockPending_ = false;
  bool openingFile_ = false;
  QPointer<MainWindowWC> windowController_;
  DropQuestion question_;
  Alert alert_;
  BackgroundReads reads_;  // last, so destroyed first: no result arrives while the rest goes
};
