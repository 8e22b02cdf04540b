/*
 * Sets one analysis after another to on, warning, off, allow or disallow between a begin and an
 * end, with main after the end. Conversion and discard analysis are set as a whole first and then
 * by the kinds in parentheses. The token LIMIT is declared before the interface line that names
 * it.
 */
#pragma Ombrel begin
#pragma Ombrel complete struct/union analysis on
#pragma Ombrel complete struct/union analysis warning
#pragma Ombrel complete struct/union analysis off
#pragma Ombrel conversion analysis on
#pragma Ombrel conversion analysis (int-int) warning
#pragma Ombrel conversion analysis (int-int explicit) off
#pragma Ombrel conversion analysis (int-int implicit) on
#pragma Ombrel conversion analysis (int-pointer) warning
#pragma Ombrel conversion analysis (pointer-pointer) off
#pragma Ombrel discard analysis on
#pragma Ombrel discard analysis (function return) warning
#pragma Ombrel discard analysis (static) off
#pragma Ombrel discard analysis (value) on
#pragma Ombrel variable analysis warning
#pragma Ombrel weak prototype analysis off
#pragma Ombrel implicit function declaration off
#pragma Ombrel incompatible interface declaration disallow
#pragma Ombrel incompatible void return warning
#pragma Ombrel unreachable code allow
#pragma Ombrel fall into case disallow
#pragma token EXP rvalue : int : LIMIT #
#pragma interface LIMIT
#pragma accept directive assert
#pragma Ombrel end
int main(void) { return 0; }
