/* Tests of the script language (tokens, trees, evaluation, errors) and of
   the stack machine (assembler, interpreter, traps). */
#include <stdio.h>
#include <stdlib.h>

#include "mica/lang.h"
#include "mica/text.h"
#include "mica/vm.h"
#include "test.h"

/* Takes two small languages from source text to result: a script language through lexer, parser
   and interpreter, and a stack machine through assembler, run loop and disassembler. Tables pair
   source text with the expected tree, output or message, and the loops over them store the source
   in test_context so that a failure names its row. The helpers run and vm_output turn a whole
   execution, errors included, into one string. Each keeps it in a static buffer, so a result must
   be used before the same helper is called again. */
TEST(lexer_tokens)
{
    const char *src = "let x1 = 3.5e2 ** -2; # comment\n \"a\\\"b\" != <= >= == <>";
    static const tok_type want[] = {T_LET, T_IDENT, T_ASSIGN, T_FLOAT, T_POW, T_MINUS, T_INT, T_SEMI,
                                    T_STRING, T_NE, T_LE, T_GE, T_EQ, T_LT, T_GT, T_EOF};
    lexer lx;
    token t;
    size_t i;
    lex_init(&lx, src, strlen(src));
    for (i = 0; i < MICA_ARRAY_LEN(want); i++) {
        CHECK(lex_next(&lx, &t) == 0);
        CHECK_INT(t.type, want[i]);
        if (t.type == T_STRING) {
            strbuf sb;
            CHECK_INT(t.line, 2);
            sb_init(&sb);
            CHECK(lex_unescape(&t, &sb) == 0);
            CHECK_STR(sb_str(&sb), "a\"b");
            sb_free(&sb);
        }
    }
    CHECK_STR(tok_text(T_POW), "**");
    CHECK_STR(tok_text(T_WHILE), "while");
}

TEST(lexer_errors)
{
    static const struct {
        const char *src, *error;
    } rows[] = {
        {"\"open", "unterminated string"}, {"\"a\nb\"", "newline in string"}, {"12ab", "malformed number"},
        {"a ! b", "'!' must be followed by '='"}, {"x @ y", "unexpected character '@'"},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        lexer lx;
        token t;
        int status = 0;
        lex_init(&lx, rows[i].src, strlen(rows[i].src));
        test_context = rows[i].src;
        /* Reads past the good tokens in front of the bad one. The status is tested first, so the
           token of a failed call is not looked at; if the expected error never comes, T_EOF ends
           the loop with status 0 and the next check reports it. */
        do
            status = lex_next(&lx, &t);
        while (status == 0 && t.type != T_EOF);
        CHECK(status == -1);
        CHECK_STR(lx.error, rows[i].error);
    }
}

/* The dump brackets every operation, which makes grouping visible: 2 ** 3 ** 2 groups to the
   right, 1 - 2 - 3 to the left, and -2 ** 2 negates the power, not the 2. */
TEST(parser_trees)
{
    /* A function shows its parameter count and its slot count, so 2/3 means two parameters and one
       further local. A name with @ is a local and its slot. Binding follows source order: x is
       bare before its let and x@0 after it, and a second let of parameter a reuses slot 0. */
    static const struct {
        const char *src, *tree;
    } rows[] = {
        {"print 1 + 2 * 3;", "(block (print (+ 1 (* 2 3))))"},
        {"print (1 + 2) * 3;", "(block (print (* (+ 1 2) 3)))"},
        {"print 1 - 2 - 3;", "(block (print (- (- 1 2) 3)))"},
        {"print 2 ** 3 ** 2;", "(block (print (** 2 (** 3 2))))"},
        {"print -2 ** 2;", "(block (print (neg (** 2 2))))"},
        {"print not a == b and c or d;", "(block (print (or (and (not (== a b)) c) d)))"},
        {"x = f(1, [2, 3])[0];", "(block (= x (index (call f 1 (list 2 3)) 0)))"},
        {"a[1] = \"s\\n\";", "(block (= (index a 1) \"s\\x0a\"))"},
        {"if a { print 1; } else if b { print 2; } else { print 3; }",
         "(block (if a (block (print 1)) (if b (block (print 2)) (block (print 3)))))"},
        {"fn f(a, b) { let c = a; let a = b; return c + a + g; }",
         "(block (fn f 2/3 (block (let c@2 a@0) (let a@0 b@1) (return (+ (+ c@2 a@0) g)))))"},
        {"fn f() { print x; let x = 1; print x; }", "(block (fn f 0/1 (block (print x) (let x@0 1) (print x@0))))"},
        {"for i in range(3) { if i == 1 { continue; } break; }",
         "(block (for i (call range 3) (block (if (== i 1) (block continue)) break)))"},
        {"print 99999999999999999999, 1.5;", "(block (print 99999999999999999999 1.5))"},
        {"while true { }", "(block (while true (block)))"},
        {"print;", "(block (print))"},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        program prog;
        parse_error err;
        strbuf sb;
        test_context = rows[i].src;
        /* Only a successful parse is dumped and freed. A failure goes straight to test_fail, not
           through CHECK, so that the parser's own message is shown. */
        if (parse_program(rows[i].src, strlen(rows[i].src), &prog, &err) != 0) {
            test_fail(__FILE__, __LINE__, "parse error: %s", err.message);
            continue;
        }
        sb_init(&sb);
        node_dump(prog.body, &sb);
        CHECK_STR(sb_str(&sb), rows[i].tree);
        sb_free(&sb);
        program_free(&prog);
    }
}

TEST(parser_errors)
{
    static const struct {
        const char *src;
        int line;
        const char *message;
    } rows[] = {
        {"print 1", 1, "expected ';' before 'end of input'"},
        {"let = 3;", 1, "expected 'name' before '='"},
        {"print (1;", 1, "expected ')' before ';'"},
        {"1 + 2 = 3;", 1, "cannot assign to this expression"},
        {"\n\nreturn 1;", 3, "return outside a function"},
        {"break;", 1, "'break' outside a loop"},
        {"fn f() { fn g() { } }", 1, "functions are defined at the top level only"},
        {"fn f(a, a) { }", 1, "parameter named twice"},
        {"print ];", 1, "unexpected ']'"},
        {"print \"\\q\";", 1, "bad escape in string"},
        {"if x { print 1; ", 1, "expected '}' before 'end of input'"},
        {"print 1 @ 2;", 1, "unexpected character '@'"},
    };
    size_t i;
    strbuf deep;
    program prog;
    parse_error err;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        test_context = rows[i].src;
        CHECK(parse_program(rows[i].src, strlen(rows[i].src), &prog, &err) == -1);
        CHECK_STR(err.message, rows[i].message);
        CHECK_INT(err.line, rows[i].line);
    }
    /* Deep nesting is an error, not a crash. */
    sb_init(&deep);
    sb_append(&deep, "print ");
    sb_repeat(&deep, '(', 5000);
    sb_append(&deep, "1");
    sb_repeat(&deep, ')', 5000);
    sb_append(&deep, ";");
    CHECK(parse_program(deep.data, deep.len, &prog, &err) == -1);
    CHECK_STR(err.message, "nesting too deep");
    sb_free(&deep);
}

/* Output callback for the interpreter: ctx is the strbuf given to interp_set_output, and the
   length decides how much is copied, so s need not end in a null. */
static void capture(void *ctx, const char *s, size_t n)
{
    sb_append_n(ctx, s, n);
}

/* Runs a script, returning its output, or "error: " and the message. */
static const char *run(const char *src)
{
    static strbuf out;
    interp *in = interp_new();
    sb_clear(&out);
    interp_set_output(in, capture, &out);
    if (interp_run(in, src, strlen(src)) != 0) {
        sb_append(&out, "error: ");
        /* The message is copied behind whatever the script had already printed, and before
           interp_free ends the interpreter it was read from. */
        sb_append(&out, interp_error(in));
    }
    interp_free(in);
    return sb_str(&out);
}

/* Integers grow beyond 64 bits instead of wrapping: 3037000500 squared is just above
   9223372036854775807 and must print in full. Division truncates toward zero and the remainder
   takes the sign of the dividend, so -7 / 2 is -3 and -7 % 3 is -1. */
TEST(scripts_evaluate)
{
    /* In the push row all arguments are evaluated before anything is printed, so a shows as [10,
       2, 3], already without the 4 that pop(a) removes further along. In the range(n) row the odd
       numbers up to 7 are added, 1 + 3 + 5 + 7 = 16; 8 is skipped by continue and 9 reaches the
       break. */
    static const struct {
        const char *src, *out;
    } rows[] = {
        {"print 7 / 2, -7 / 2, 7 % -3, -7 % 3, 7.0 / 2, 2 ** 10, 2 ** -1;", "3 -3 1 -1 3.5 1024 0.5\n"},
        {"print 9223372036854775807 + 1, -9223372036854775807 - 2;", "9223372036854775808 -9223372036854775809\n"},
        {"print 3037000500 * 3037000500, (0 - 9223372036854775807 - 1) / -1;",
         "9223372037000250000 9223372036854775808\n"},
        {"let b = 2 ** 70; print b / 2 ** 60, b % 1000, b - b, -b, (2 ** 64) * (2 ** 64) / (2 ** 64);",
         "1024 424 0 -1180591620717411303424 18446744073709551616\n"},
        {"print 1 < 2, 2 ** 64 > 1, 1.5 >= 1, \"abc\" < \"abd\", 2 == 2.0, [1, [2]] == [1, [2]], nil == false;",
         "true true true true true true false\n"},
        {"print 0.1 + 0.2, 1e300 * 1e10, -1e300 * 1e10, 1 / 3.0, 100.0, 2.5e-8;",
         "0.3 inf -inf 0.333333333333 100.0 2.5e-08\n"},
        {"print 1 and 2, 0 and 2, nil or \"x\", not [];", "2 0 x true\n"},
        {"let s = \"ab\"; print s * 3, s + \"c\", s[1], s[-2], len(s * 0);", "ababab abc b a 0\n"},
        {"let a = [1, 2]; push(a, 3, 4); a[0] = 10; print a, pop(a), a + [9], len(a);",
         "[10, 2, 3] 4 [10, 2, 3, 9] 3\n"},
        {"fn fib(n) { if n < 2 { return n; } return fib(n - 1) + fib(n - 2); } print fib(15);", "610\n"},
        {"fn f(n) { let t = 0; for i in range(n) { if i % 2 == 0 { continue; } if i > 7 { break; } t = t + i; }"
         " return t; } print f(100);", "16\n"},
        {"let i = 0; while true { i = i + 1; if i == 5 { break; } } print i;", "5\n"},
        {"fn none() { return; } print none(), type(none), type(len), type(1.0);", "nil fn fn float\n"},
        {"fn cmp(a, b) { return b - a; } print sort([3, 1, 2]), sort([3, 1, 2], cmp), sort([\"b\", \"a\"]);",
         "[1, 2, 3] [3, 2, 1] [\"a\", \"b\"]\n"},
        {"print range(3), range(5, 1, -2), range(0), reverse([1, 2, 3]);", "[0, 1, 2] [5, 3] [] [3, 2, 1]\n"},
        {"print int(\"-12345678901234567890\"), int(3.9), float(\"2.5\"), str(12) + \"!\", repr(\"q\\\"\");",
         "-12345678901234567890 3 2.5 12! \"q\\\"\"\n"},
        {"print abs(-3), abs(0 - 9223372036854775807 - 1), min(4, 2, 8), max([1, 5, 3]), gcd(12, 18);",
         "3 9223372036854775808 2 5 6\n"},
        {"print sqrt(16), floor(-2.5), ceil(2.1), fabs(-1), atan2(1, 1) * 4, exp(0), log(1), pow(2, 3);",
         "4.0 -3.0 3.0 1.0 3.14159265359 1.0 0.0 8.0\n"},
        {"print upper(\"abC\"), lower(\"DeF\"), substr(\"hello\", 1, 3), substr(\"hello\", -2), "
         "replace(\"a.b.c\", \".\", \"--\");",
         "ABC def ell lo a--b--c\n"},
        {"print split(\" a  b \"), split(\"a,,b\", \",\"), join([1, \"x\", 2.5], \"/\");",
         "[\"a\", \"b\"] [\"a\", \"\", \"b\"] 1/x/2.5\n"},
        {"print find(\"hello world\", \"o w\"), find(\"abc\", \"z\"), match(\"2024-06\", \"(\\\\d+)-(\\\\d+)\");",
         "4 -1 [\"2024-06\", \"2024\", \"06\"]\n"},
        {"print chr(233), ord(\"\\u{e9}\"), utf8len(\"caf\\u{e9}\"), len(\"caf\\u{e9}\");", "\xc3\xa9 233 4 5\n"},
        {"print crc32(\"123456789\"), hex(crc32(\"123456789\")), b64(\"hi!\"), unb64(\"aGkh\");",
         "3421780262 0xcbf43926 aGkh hi!\n"},
        {"print substr(sha256(\"\"), 0, 16);", "e3b0c44298fc1c14\n"},
        {"let g = 1; fn setg() { g = g + 1; } setg(); setg(); print g;", "3\n"},
        {"fn outer() { return inner(2); } fn inner(x) { return x * 10; } print outer();", "20\n"},
        {"for c in \"hi\" { print c; }", "h\ni\n"},
        {"print 1; print;", "1\n\n"},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        test_context = rows[i].src;
        CHECK_STR(run(rows[i].src), rows[i].out);
    }
}

/* The list holds itself, so printing it needs a depth limit, and the expected text fixes that
   limit: 64 lists are opened, the next one down is written as [...], and 64 brackets close the
   opened ones. */
TEST(printing_a_list_that_contains_itself)
{
    strbuf want;
    int i;
    sb_init(&want);
    for (i = 0; i < 64; i++)
        sb_append(&want, "[1, ");
    sb_append(&want, "[...]");
    sb_repeat(&want, ']', 64);
    sb_putc(&want, '\n');
    CHECK_STR(run("let l = [1]; push(l, l); print l;"), sb_str(&want));
    sb_free(&want);
}

TEST(script_errors)
{
    /* Division by zero is an error for floats too, although an overflowing float product gives inf
       in scripts_evaluate. 55296 is 0xD800, a surrogate, which has no valid UTF-8 form. */
    static const struct {
        const char *src, *out;
    } rows[] = {
        {"print 1;\nprint 1 / 0;", "1\nerror: line 2: division by zero"},
        {"print 1 % 0;", "error: line 1: division by zero"},
        {"print 2.0 / 0;", "error: line 1: division by zero"},
        {"print (2 ** 100) / 0;", "error: line 1: division by zero"},
        {"print y;", "error: line 1: undefined name 'y'"},
        {"y = 1;", "error: line 1: undefined name 'y'"},
        {"print 1 + \"a\";", "error: line 1: bad operands for '+': int and str"},
        {"print [1] < [2];", "error: line 1: cannot compare list with list"},
        {"print -\"a\";", "error: line 1: cannot negate str"},
        {"let x = 3; x(1);", "error: line 1: cannot call int"},
        {"fn f(a) { } f();", "error: line 1: f() takes 1 arguments, not 0"},
        {"print len(1, 2);", "error: line 1: len() takes 1 to 1 arguments, not 2"},
        {"print [1, 2][2];", "error: line 1: index 2 out of range"},
        {"print [1][\"a\"];", "error: line 1: index must be an int, not str"},
        {"let s = \"ab\"; s[0] = \"x\";", "error: line 1: cannot assign into str"},
        {"fn r(n) { return r(n + 1); } r(0);", "error: line 1: calls nested too deeply"},
        {"print 10 ** 1000000;", "error: line 1: integer power too large"},
        {"for x in 5 { }", "error: line 1: cannot iterate over int"},
        {"print pop([]);", "error: line 1: pop() from an empty list"},
        {"print sqrt(\"x\");", "error: line 1: sqrt() wants a number, not str"},
        {"print upper(1);", "error: line 1: upper() wants str for argument 1, not int"},
        {"print find(\"a\", \"(\");", "error: line 1: find(): bad pattern: unmatched ("},
        {"print unb64(\"!!\");", "error: line 1: unb64() of text that is not base64"},
        {"print sort([1, \"a\"]);", "error: line 1: cannot compare int with str"},
        {"fn bad(a, b) { return \"x\"; } print sort([2, 1], bad);",
         "error: line 1: sort() comparator returned str"},
        {"assert(1 == 2, \"math\");", "error: line 1: assertion failed: math"},
        {"print range(0, 10, 0);", "error: line 1: range() step is zero"},
        {"print \"ab\" * -1;", "error: line 1: bad repeat count -1"},
        {"print chr(55296);", "error: line 1: chr() of 55296"},
        {"print int(\"12x\");", "error: line 1: int() of a string that is no integer"},
        {"print 1\nprint 2;", "error: line 2: expected ';' before 'print'"},
    };
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        test_context = rows[i].src;
        CHECK_STR(run(rows[i].src), rows[i].out);
    }
}

TEST(interpreter_survives_errors)
{
    /* After an error the interpreter runs the next program with its
       globals and functions intact. */
    interp *in = interp_new();
    /* One buffer collects all three runs, so comparing it with 42 also shows that the first two
       printed nothing. The 42 is 2 * 21, with both twice and k taken from the first run. */
    strbuf out;
    sb_init(&out);
    interp_set_output(in, capture, &out);
    CHECK(interp_run(in, "fn twice(x) { return 2 * x; } let k = 21;", 41) == 0);
    CHECK(interp_run(in, "fn deep(n) { return deep(n + 1) + 1; } deep(0);", 48) == -1);
    CHECK(interp_run(in, "print twice(k);", 15) == 0);
    CHECK_STR(sb_str(&out), "42\n");
    CHECK(in->sp == 0 && in->depth == 0);
    interp_free(in);
    sb_free(&out);
}

/* ---- the stack machine ---- */

static const char *vm_output(const char *src, unsigned long long limit, vm_status *status)
{
    static strbuf out;
    vm_program prog;
    char err[128];
    vm_result res;
    sb_clear(&out);
    /* Text that does not assemble gives "asm: " and the message, with the status set to VM_OK, so
       a caller looking for assembler errors must compare the string. The program is freed only
       where assembling succeeded. */
    if (vm_assemble(src, strlen(src), &prog, err, sizeof err) != 0) {
        sb_append(&out, "asm: ");
        sb_append(&out, err);
        *status = VM_OK;
        return sb_str(&out);
    }
    *status = vm_run(&prog, &out, limit, &res);
    vm_program_free(&prog);
    return sb_str(&out);
}

/* Arithmetic here wraps at 64 bits, unlike that of the scripts: the largest integer plus 1 gives
   the smallest, and the smallest divided by -1 gives itself without a trap. shr fills with zeros,
   so 1 shifted left and then right by 63 is 1 again, not -1. Running past the last instruction
   counts as a normal end. */
TEST(vm_programs)
{
    /* print takes the top of the stack, so the row with lt, gt and eq shows the result of eq
       first. After pushing 1, 2, 3, rot lifts the third value to the top, leaving 2, 3, 1 and
       printing 1, 3, 2. storei wants the address on top and the value below it. */
    static const struct {
        const char *src, *out;
    } rows[] = {
        {"push 2\npush 3\nadd\nprint", "5\n"},
        {"push 7\npush -2\ndiv\nprint\npush 7\npush -2\nmod\nprint", "-3\n1\n"},
        {"push 1\npush 2\npush 3\nrot\nprint\nprint\nprint", "1\n3\n2\n"},
        {"push 1\npush 2\nover\nprint\nswap\nprint\nprint", "1\n1\n2\n"},
        {"push 9223372036854775807\ninc 1\nprint", "-9223372036854775808\n"},
        {"push -9223372036854775808\npush -1\ndiv\nprint", "-9223372036854775808\n"},
        {"push 1\npush 63\nshl\npush 63\nshr\nprint\npush -1\nneg\nprint", "1\n1\n"},
        {"push 6\npush 3\nand\npush 8\nor\npush 1\nxor\nprint", "11\n"},
        {"push 3\npush 5\nlt\npush 3\npush 5\ngt\npush 4\npush 4\neq\nprint\nprint\nprint", "1\n0\n1\n"},
        {"push 0\nnot\nprint\npush 5\nnot\nprint", "1\n0\n"},
        {"; count down\n        push 3\nloop:   dup\n        print\n        inc -1\n        dup\n        jnz loop\n"
         "        halt\n        push 99\n        print",
         "3\n2\n1\n"},
        {"push 'h'\nprintc\npush 'i'\nprintc\npush '\\n'\nprintc", "hi\n"},
        {".equ N 12\n.equ CELL 0x40\npush N\nstore CELL\nload CELL\npush N\nmul\nprint", "144\n"},
        {"push 5\npush 100\nstorei\npush 100\nloadi\nprint", "5\n"},
        {"        push 5\n        call square\n        print\n        halt\nsquare: dup\n        mul\n        ret",
         "25\n"},
        {"a: b: push 1\nprint\npush 1\njz a", "1\n"},
        {"push 1\njz skip\npush 2\nprint\nskip: push 3\nprint", "2\n3\n"},
    };
    size_t i;
    vm_status st;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        test_context = rows[i].src;
        /* A limit of 0 must not mean zero steps: these programs are expected to finish with VM_OK. */
        CHECK_STR(vm_output(rows[i].src, 0, &st), rows[i].out);
        CHECK_INT(st, VM_OK);
    }
}

TEST(vm_traps)
{
    static const struct {
        const char *src;
        vm_status status;
        int checked_only;
    } rows[] = {
        {"push 1\npush 0\ndiv", VM_DIV_ZERO, 0},
        {"push 1\npush 0\nmod", VM_DIV_ZERO, 0},
        {"loop: jmp loop", VM_STEP_LIMIT, 0},
        {"ret", VM_STACK_UNDERFLOW, 0},
        {"add", VM_STACK_UNDERFLOW, 1},
        {"loop: push 1\njmp loop", VM_STACK_OVERFLOW, 1},
        {"f: call f", VM_STACK_OVERFLOW, 1},
        {"load 4096", VM_BAD_ADDRESS, 1},
        {"push 1\npush -1\nstorei", VM_BAD_ADDRESS, 1},
    };
    size_t i;
    vm_status st;
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        /* Rows marked checked_only are not run at all in a build without the checks, where their
           status is not tested. Division by zero, the step limit and a ret without a call must be
           caught in both builds. */
        if (rows[i].checked_only && !MICA_VM_CHECKED)
            continue;
        test_context = rows[i].src;
        /* The limit ends the endless jmp loop but must let the overflow rows overflow first. Push
           and jmp cost two steps per value, so 100000 steps allow 50000 pushes; a deeper stack
           would give VM_STEP_LIMIT instead. */
        vm_output(rows[i].src, 100000, &st);
        CHECK_INT(st, rows[i].status);
    }
    CHECK_STR(vm_status_text(VM_DIV_ZERO), "division by zero");
}

/* A label may be used before its definition, as call square in vm_programs does, so a missing one
   is certain only once the whole text is read. The message must still name the line of use, 3 for
   jmp nowhere. */
TEST(vm_assembler_errors_and_listing)
{
    static const struct {
        const char *src, *error;
    } rows[] = {
        {"push", "asm: line 1: 'push' needs an operand"},
        {"add 1", "asm: line 1: 'add' takes no operand"},
        {"nop", "asm: line 1: unknown instruction 'nop'"},
        {"pushk 1", "asm: line 1: unknown instruction 'pushk'"},
        {"push 12z", "asm: line 1: bad number '12z'"},
        {"push NOPE", "asm: line 1: unknown name 'NOPE'"},
        {"\n\njmp nowhere", "asm: line 3: undefined label 'nowhere'"},
        {"x: push 1\nx: push 2", "asm: line 2: label 'x' defined twice"},
        {"load 99999999", "asm: line 1: operand 99999999 out of range"},
        {"push 'ab'", "asm: line 1: bad character literal"},
        {".equ", "asm: line 1: .equ needs a name and a value"},
        {"jmp 12", "asm: line 1: bad label"},
    };
    size_t i;
    vm_status st;
    vm_program prog;
    char err[128];
    strbuf sb;
    /* The two pushes differ only in size: 5 stays a push, while 100000000 becomes pushk, a name
       the assembler refuses in source text. Either fills one place in the listing, so jnz stands
       at 0002 and start is @0. */
    const char *src = "start: push 5\n push 100000000\n jnz start\n halt";
    for (i = 0; i < MICA_ARRAY_LEN(rows); i++) {
        test_context = rows[i].src;
        CHECK_STR(vm_output(rows[i].src, 0, &st), rows[i].error);
    }
    CHECK(vm_assemble(src, strlen(src), &prog, err, sizeof err) == 0);
    sb_init(&sb);
    vm_disassemble(&prog, &sb);
    CHECK_STR(sb_str(&sb), "0000  push    5\n0001  pushk   100000000\n0002  jnz     @0\n0003  halt\n");
    CHECK_STR(vm_op_name(OP_storei), "storei");
    sb_free(&sb);
    vm_program_free(&prog);
}

/* TEST makes each function static, so a test runs only if it has a row here. main walks the rows
   up to a null name, so the row of nulls must stay last. */
const test_case lang_tests[] = {
    TEST_ROW(lexer_tokens),
    TEST_ROW(lexer_errors),
    TEST_ROW(parser_trees),
    TEST_ROW(parser_errors),
    TEST_ROW(scripts_evaluate),
    TEST_ROW(printing_a_list_that_contains_itself),
    TEST_ROW(script_errors),
    TEST_ROW(interpreter_survives_errors),
    TEST_ROW(vm_programs),
    TEST_ROW(vm_traps),
    TEST_ROW(vm_assembler_errors_and_listing),
    {NULL, NULL},
};
