#pragma once
// Numbers in the program's files, messages and edit fields are written and read with "." as the
// decimal separator, whatever the user's language. The Qt application object sets the C
// library's locale from the environment when it is made (LANG=de_DE.UTF-8 would make printf
// write "1,5" and strtod stop at "1.5"'s point); this puts the number part back.

// Called right after the application object is made.
void UseProgramNumberFormat();
