#include "platform/qt/app_instance.h"

#include <QApplication>
#include <QStringDecoder>
#include <cstring>

void ensureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "korva";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  app->setApplicationName("KORVA");
  app->setQuitOnLastWindowClosed(false);
}

QString textFromBytes(const char* bytes, int length) {
  if (bytes == nullptr) return {};
  const qsizetype size = length < 0 ? static_cast<qsizetype>(std::strlen(bytes)) : length;
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(QByteArrayView(bytes, size));
  if (!decoder.hasError()) return text;
  return QString::fromLatin1(bytes, size);
}

std::string bytesFromText(const QString& text) {
  return text.toUtf8().toStdString();
}
