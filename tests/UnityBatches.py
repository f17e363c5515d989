#!/usr/bin/env python3
"""Usage: UnityBatches.py SOURCE... [--headers HEADER...]

Puts the test sources of one program into batches of at most twelve for a unity build and prints one
line "BATCH SOURCE" for each source in a batch; a source not printed is compiled on its own.

No two sources of one batch name the same thing at file scope (two helpers of one name in one
batch would clash, or a call could silently reach the other file's overload), and no two sources
that include two test headers naming one thing apart meet in a batch. A source stays alone when
it names at file scope what a test header names (the header, included by another source of its
batch, would make the call ambiguous), or when it defines a macro or brings a namespace into file
scope (either would reach the sources batched after it)."""
import re
import sys
from collections import defaultdict

BATCH_SIZE = 12
SKIP = re.compile(r'^(#\s*(include|pragma|if|ifdef|ifndef|else|elif|endif|undef)\b|}|//|/\*|\*|namespace\b|'
                  r'(TEST|TEST_F|TEST_P|TYPED_TEST\w*|INSTANTIATE_\w+|REGISTER_\w+|Q_\w+)\s*\(|extern\b|public:|private:|protected:)')
NAME_BEFORE = re.compile(r'([A-Za-z_]\w*)\s*(\(|=|\{|;|\[|:(?!:))')
MORE_DECLARED = re.compile(r',\s*([A-Za-z_]\w*)\s*(?==|;|\[|\{)')
TYPE_NAME = re.compile(r'\b(?:struct|class|union|enum(?:\s+class)?|using)\s+([A-Za-z_]\w*)')
KEYWORDS = {'operator', 'const', 'constexpr', 'static', 'inline', 'auto', 'void', 'int', 'double', 'float', 'bool',
            'char', 'unsigned', 'long', 'return', 'if', 'for', 'while', 'switch', 'template', 'typename', 'sizeof',
            'decltype', 'noexcept', 'override', 'final', 'std', 'public', 'private', 'protected', 'enum',
            # GoogleTest's printers: one overload a type, told apart by the types, which clash on their own.
            'PrintTo'}


def file_scope_names(path):
    names, alone = set(), False
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            if not line or line[0] in ' \t\n\r':
                continue
            if re.match(r'#\s*define\b', line) or re.match(r'using\s+namespace\b', line):
                alone = True
                continue
            if SKIP.match(line):
                continue
            m = TYPE_NAME.search(line)
            if m:
                names.add(m.group(1))
                continue
            for m in NAME_BEFORE.finditer(line):
                if m.group(1) not in KEYWORDS:
                    names.add(m.group(1))
                    break
            # The further names of a declaration of several (int a = 1, b = 2;).
            names.update(MORE_DECLARED.findall(line))
    return names, alone


def batches(sources, headers):
    header_names = defaultdict(set)
    for h in headers:
        for n in file_scope_names(h)[0]:
            header_names[n].add(h)
    # Test headers that name one thing apart, each with the headers it clashes with.
    clashes = defaultdict(set)
    for files in header_names.values():
        for h in files:
            clashes[h] |= files - {h}
    def included_headers(path):
        with open(path, encoding='utf-8', errors='replace') as f:
            included = re.findall(r'^#\s*include\s+"([^"]+)"', f.read(), re.M)
        return {h for h in headers for inc in included if h.endswith('/' + inc)}

    alone, names, includes = set(), {}, {}
    for s in sources:
        names[s], own = file_scope_names(s)
        if own or any(n in header_names for n in names[s]):
            alone.add(s)
        # The test headers the source includes, through other headers as well.
        seen, todo = set(), included_headers(s)
        while todo:
            h = todo.pop()
            seen.add(h)
            todo |= included_headers(h) - seen
        includes[s] = seen & set(clashes)

    def apart(a, b):
        return not (names[a] & names[b]) and not any(clashes[h] & includes[b] for h in includes[a])

    batched = [s for s in sources if s not in alone]
    conflicts = {s: sum(not apart(s, other) for other in batched if other != s) for s in batched}
    # The sources that clash with the most others take their places first, each in the smallest
    # batch it may join, so that few end up alone; a new batch only when none takes it.
    result = [[] for _ in range(-(-len(batched) // BATCH_SIZE))]
    for s in sorted(batched, key=lambda s: (-conflicts[s], batched.index(s))):
        open_batches = [b for b in result if len(b) < BATCH_SIZE and all(apart(s, other) for other in b)]
        if open_batches:
            min(open_batches, key=len).append(s)
        else:
            result.append([s])
    # In a batch the sources keep the program's order; a batch of one source is that source alone.
    return [sorted(batch, key=batched.index) for batch in result if len(batch) > 1]


def main(args):
    sources = args[:args.index('--headers')] if '--headers' in args else args
    headers = args[len(sources) + 1:]
    for number, batch in enumerate(batches(sources, headers)):
        for s in batch:
            print(f'b{number} {s}')


if __name__ == '__main__':
    main(sys.argv[1:])
