; Parses, but is no capsule: %sum is used before it is computed.
source_filename = "undominated.c"

define i32 @main() {
  %twice = add i32 %sum, %sum
  %sum = add i32 1, 2
  ret i32 %twice
}
