/*
 * Creates the process's one QApplication on demand and converts text between the program's bytes
 * and Qt's strings. Number formatting is put back to the C locale right after creation, since
 * constructing the application is what changes it.
 */
#include "platform/qt/app_instance.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStringDecoder>
#include <clocale>
#include <cstring>

void ensureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  // QApplication keeps references to argc and argv, so both must live as long as it does; hence
  // static.
  static int argc = 1;
  static char name[] = "korva";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  app->setApplicationName("KORVA");
  app->setQuitOnLastWindowClosed(false);
  useFileNumberFormat();
}

bool nobodyToAsk(const char* what, const QString& detail) {
  // The platform name is only known once the application exists.
  ensureApplication();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) return false;
  qWarning("KORVA: no answer scripted for %s \"%s\"; answered as cancelled", what,
           qUtf8Printable(detail));
  return true;
}

void useFileNumberFormat() {
  // Qt adopts the user's locale for everything; numbers in the program's files, labels and
  // status fields are always written and read with a '.' decimal point.
  std::setlocale(LC_NUMERIC, "C");
}

QString textFromBytes(const char* bytes, int length) {
  if (bytes == nullptr) return {};
  const qsizetype size = length < 0 ? static_cast<qsizetype>(std::strlen(bytes)) : length;
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(QByteArrayView(bytes, size));
  // Latin-1 maps each byte to one character, so this fallback cannot fail.
  if (!decoder.hasError()) return text;
  return QString::fromLatin1(bytes, size);
}

std::string bytesFromText(const QString& text) {
  return text.toUtf8().toStdString();
}
