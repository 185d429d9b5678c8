#include "app/ui/ProgramIcon.h"

#include <QString>

QIcon ProgramIcon() {
  // The resource lives in a static library: nothing would link it in unless asked for here.
  Q_INIT_RESOURCE(ProgramIcon);
  QIcon Icon;
  for (int Size : {16, 32, 48}) Icon.addFile(QStringLiteral(":/icons/Quorvel%1.xpm").arg(Size), QSize(Size, Size));
  return Icon;
}
