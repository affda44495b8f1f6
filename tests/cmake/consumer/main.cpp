/*
 * Exits with 0 if isSafeXmlText accepts a minimal element, otherwise 1.
 */
#include "platform/SafeXml.h"

int main() { return qzd::isSafeXmlText("<a/>") ? 0 : 1; }
