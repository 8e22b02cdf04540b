; A capsule for this machine that calls another machine's intrinsic: code
; generation gives up on it with a fatal error.
target datalayout = "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128"
target triple = "x86_64-pc-linux-gnu"

declare i64 @llvm.aarch64.get.fpcr()

define i64 @fpcr() {
  %v = call i64 @llvm.aarch64.get.fpcr()
  ret i64 %v
}
