#!/usr/bin/env python3
# Makes the folder of images the collection benchmarks read, and a DAT of them.
#
# Usage: make_collection.py FOLDER COUNT SIZE DAT
# COUNT images of SIZE bytes named image0.vb and on, each different (its
# number is written over its first bytes), with a header at its place, and a
# DAT with one game of one ROM for each.
import base64, hashlib, os, sys, zlib

folder, count, size, datPath = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
os.makedirs(folder)
base = bytearray(base64.b64encode(os.urandom(size))[:size])
base[size - 544:size - 544 + 32] = b'BENCH IMAGE         \0\0\0\0\x0001VBNE\0'
with open(datPath, 'w') as dat:
    dat.write('<?xml version="1.0"?>\n<datafile>\n  <header><name>Bench images</name></header>\n')
    for i in range(count):
        base[0:8] = b'%08d' % i
        name = 'image%d' % i
        with open(os.path.join(folder, name + '.vb'), 'wb') as out:
            out.write(base)
        dat.write('  <game name="%s"><description>%s</description>'
                  '<rom name="%s.vb" size="%d" crc="%08x" sha1="%s"/></game>\n'
                  % (name, name, name, size, zlib.crc32(base), hashlib.sha1(base).hexdigest()))
    dat.write('</datafile>\n')
