#!/usr/bin/env python3
"""Usage: UnityAlone.py SOURCE... [--headers HEADER...]

Prints the test sources of one program that must be compiled on their own rather than in a
batch with the program's other sources: those that name something at file scope that another
source of the program names too (two helpers of one name in one batch would clash, or a call
could silently reach the other file's overload), those that name at file scope what a test header names (the
header, included by another source of the batch, would make the call ambiguous), and those that
define a macro or bring a namespace into file scope (either would reach the sources batched after
them), and those that include a test header naming what another test header names."""
import re
import sys
from collections import defaultdict

SKIP = re.compile(r'^(#\s*(include|pragma|if|ifdef|ifndef|else|elif|endif|undef)\b|}|//|/\*|\*|namespace\b|'
                  r'(TEST|TEST_F|TEST_P|TYPED_TEST\w*|INSTANTIATE_\w+|REGISTER_\w+|Q_\w+)\s*\(|extern\b|public:|private:|protected:)')
NAME_BEFORE = re.compile(r'([A-Za-z_]\w*)\s*(\(|=|\{|;|\[|:(?!:))')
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
    return names, alone


def main(args):
    sources = args[:args.index('--headers')] if '--headers' in args else args
    headers = args[len(sources) + 1:]
    owners = defaultdict(set)
    alone = set()
    for h in headers:
        for n in file_scope_names(h)[0]:
            owners[n].add(h)
    for s in sources:
        names, own = file_scope_names(s)
        if own:
            alone.add(s)
        for n in names:
            owners[n].add(s)
    for files in owners.values():
        if len(files) > 1:
            alone |= files - set(headers)
    # Two test headers that name one thing apart: their includers may not meet in a batch.
    clashing = set()
    for files in owners.values():
        if len(files & set(headers)) > 1:
            clashing |= files & set(headers)
    for src in sources:
        with open(src, encoding='utf-8', errors='replace') as f:
            included = re.findall(r'^#\s*include\s+"([^"]+)"', f.read(), re.M)
        if any(h.endswith('/' + inc) for h in clashing for inc in included):
            alone.add(src)
    for s in sources:
        if s in alone:
            print(s)


if __name__ == '__main__':
    main(sys.argv[1:])
