#pragma once

// Copies at most maxLength characters of source into text, zero-fills the rest
// of the first maxLength bytes and writes a zero at index maxLength: the
// receiver gets maxLength + 1 bytes and nothing past index maxLength is touched
// (strncpy bounded to maxLength, then the terminating zero).
inline void copyBounded(char* text, const char* source, int maxLength) {
    int i = 0;
    for (; i < maxLength && source[i] != '\0'; ++i) text[i] = source[i];
    for (; i <= maxLength; ++i) text[i] = '\0';
}
