"""The compression of the built-in pictures, as src/common/lzbmp.h describes it."""

REFERENCE_BITS = 16
SHORTEST_MATCH = 3  # a shorter one is no smaller than its literals


def _longest_match(data, position, window, longest):
    """Returns (length, distance), or a length of 0. A match may run on into the bytes that it stands for."""
    start = max(0, position - window)
    best = (0, 0)
    low, high = SHORTEST_MATCH, min(longest, len(data) - position)
    while low <= high:
        length = (low + high) // 2 if best[0] else low
        found = data.rfind(data[position:position + length], start, position + length - 1)
        if found < 0:
            high = length - 1
        else:
            best, low = (length, position - found), length + 1
    return best


def pack_stream(data, length_bits):
    """The flag bytes and items alone."""
    data = bytes(data)
    window, longest = 1 << (REFERENCE_BITS - length_bits), 1 << length_bits
    stream = bytearray()
    position = flag = 0
    while position < len(data):
        if flag == 0:
            flags_at, flag = len(stream), 0x80
            stream.append(0)
        length, distance = _longest_match(data, position, window, longest)
        if length:
            stream[flags_at] |= flag
            stream += ((distance - 1) << length_bits | (length - 1)).to_bytes(2, "big")
        else:
            stream.append(data[position])
        position += length or 1
        flag >>= 1
    return bytes(stream)


def pack(data):
    """The count of length bits that packs best, as one byte, and then the stream."""
    return min((bytes([bits]) + pack_stream(data, bits) for bits in range(3, 9)), key=len)


def pack_blob(data):
    """An LzBlob."""
    return len(data).to_bytes(3, "little") + pack(data)
